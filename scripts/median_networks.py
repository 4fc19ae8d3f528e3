#!/usr/bin/env python3
"""Writes filters/noise/median_networks.h: straight-line min/max programs that give the exact
middle value of small windows, derived from a sorting network and pruned.

A sorting network of the next power of two is run symbolically on the window's values plus
padding constants (the smallest and largest possible value, split so that the middle value stays
at a known wire). Comparators are dropped when a constant decides them or when their inputs are
already ordered for every input allowed (decided on all 0-1 inputs: min/max programs commute
with thresholds, so what holds for every 0-1 input holds for every input). Only the operations
the middle wire depends on are kept. Every program is then checked on all allowed 0-1 inputs.

Run: scripts/median_networks.py > filters/noise/median_networks.h
"""
import itertools


def odd_even_merge_sort(n):
    pairs = []

    def merge(lo, length, r):
        step = r * 2
        if step < length:
            merge(lo, length, step)
            merge(lo + r, length, step)
            for i in range(lo + r, lo + length - r, step):
                pairs.append((i, i + r))
        else:
            pairs.append((lo, lo + r))

    def sort(lo, length):
        if length > 1:
            m = length // 2
            sort(lo, m)
            sort(lo + m, m)
            merge(lo, length, 1)

    sort(0, n)
    return pairs


def bitonic_sort(n):
    pairs = []
    k = 2
    while k <= n:
        j = k // 2
        while j > 0:
            for i in range(n):
                l = i ^ j
                if l > i:
                    if (i & k) == 0:
                        pairs.append((i, l))
                    else:
                        pairs.append((l, i))
            j //= 2
        k *= 2
    return pairs


def input_states(count, column):
    """Every allowed 0-1 input: the values come in sorted runs of `column` (1 = free)."""
    runs = count // column
    per_run = [tuple([0] * (column - ones) + [1] * ones) for ones in range(column + 1)]
    for choice in itertools.product(per_run, repeat=runs):
        yield [bit for run in choice for bit in run]


LOW, HIGH = "low", "high"


def build(count, column, network, size, lows):
    states = list(input_states(count, column))
    full = (1 << len(states)) - 1
    bits = []
    for wire in range(count):
        b = 0
        for s, state in enumerate(states):
            if state[wire]:
                b |= 1 << s
        bits.append(b)
    ops = []  # (kind, a, b) with node ids; nodes 0..count-1 are the inputs
    node_bits = list(bits)
    wires = []
    for w in range(size):
        if w < lows:
            wires.append(LOW)
        elif w < lows + count:
            wires.append(w - lows)
        else:
            wires.append(HIGH)

    def value_bits(x):
        if x == LOW:
            return 0
        if x == HIGH:
            return full
        return node_bits[x]

    for i, j in network:
        a, b = wires[i], wires[j]
        ba, bb = value_bits(a), value_bits(b)
        if ba & ~bb == 0:  # a <= b always
            continue
        if bb & ~ba == 0:
            wires[i], wires[j] = b, a
            continue
        ops.append(("min", a, b))
        node_bits.append(ba & bb)
        lo = len(node_bits) - 1
        ops.append(("max", a, b))
        node_bits.append(ba | bb)
        hi = len(node_bits) - 1
        wires[i], wires[j] = lo, hi
    out = wires[lows + (count - 1) // 2]
    # Keep what the output depends on.
    needed = set()
    stack = [out]
    while stack:
        x = stack.pop()
        if x in needed or x in (LOW, HIGH) or x < count:
            continue
        needed.add(x)
        _, a, b = ops[x - count]
        stack += [a, b]
    program = [(x, ops[x - count]) for x in sorted(needed)]
    # Check: the program gives the middle value of every allowed 0-1 input.
    for state in states:
        values = dict(enumerate(state))
        for x, (kind, a, b) in program:
            values[x] = min(values[a], values[b]) if kind == "min" else max(values[a], values[b])
        assert values[out] == sorted(state)[(count - 1) // 2]
    return program, out


def best(count, column):
    size = 1
    while size < count:
        size *= 2
    candidates = []
    for make in (odd_even_merge_sort, bitonic_sort):
        for lows in range(size - count + 1):
            program, out = build(count, column, make(size), size, lows)
            candidates.append((len(program), program, out))
    return min(candidates, key=lambda c: c[0])


def emit(name, comment, count, column):
    length, program, out = best(count, column)
    print(f"// {comment} ({length} operations).")
    print("template <class Lanes>")
    print(f"inline typename Lanes::Value {name}(const typename Lanes::Value* v) {{")
    print("  using V = typename Lanes::Value;")

    def ref(x):
        return f"v[{x}]" if x < count else f"t{x}"

    for x, (kind, a, b) in program:
        fn = "Min" if kind == "min" else "Max"
        print(f"  const V t{x} = Lanes::{fn}({ref(a)}, {ref(b)});")
    print(f"  return {ref(out)};")
    print("}")
    print()


def emit_sort(name, count):
    """A sorting program for one column (ascending), kept whole."""
    pairs = {3: [(0, 1), (1, 2), (0, 1)],
             5: [(0, 1), (3, 4), (2, 4), (2, 3), (0, 3), (0, 2), (1, 4), (1, 3), (1, 2)]}[count]
    for state in itertools.product((0, 1), repeat=count):
        s = list(state)
        for i, j in pairs:
            s[i], s[j] = min(s[i], s[j]), max(s[i], s[j])
        assert s == sorted(state)
    print(f"// Sorts {count} values in place, smallest first.")
    print("template <class Lanes>")
    print(f"inline void {name}(typename Lanes::Value* v) {{")
    for i, j in pairs:
        print(f"  {{ const auto low = Lanes::Min(v[{i}], v[{j}]); "
              f"v[{j}] = Lanes::Max(v[{i}], v[{j}]); v[{i}] = low; }}")
    print("}")
    print()


print("// Generated by scripts/median_networks.py; do not edit.")
print("// Min/max programs for the middle value of small windows. `Lanes` supplies the value type")
print("// and Min/Max (one sample, or sixteen at once).")
print("#pragma once")
print("// clang-format off")
print()
emit("MiddleOf3", "The middle of 3 values", 3, 1)
emit("MiddleOf5", "The middle of 5 values", 5, 1)
emit_sort("SortColumn3", 3)
emit_sort("SortColumn5", 5)
emit("MiddleOfSortedColumns3x3",
     "The middle of 3 sorted columns of 3: v[3c + r] is rank r of column c", 9, 3)
emit("MiddleOfSortedColumns5x5",
     "The middle of 5 sorted columns of 5: v[5c + r] is rank r of column c", 25, 5)
print("// clang-format on")
