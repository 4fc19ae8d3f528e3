#!/usr/bin/python3
"""Runs each TOVRA filter and its FFmpeg counterpart on the same raw input, one core, one thread.

Every pair reads the same file: `tovra run ... -o null` against `ffmpeg -threads 1
-filter_threads 1 ... -f null -`, both pinned with taskset to one core, the two runs taken in
turn and the best of each kept, timed by the processor time each run used. The per-pixel filters are also timed against a plain frame copy
(the memory floor) with the benchmark program's Filters/ cases. The results go into README.md
between the peers markers, as a Markdown table, and into docs/perf/peers.png as a bar chart.

Usage: scripts/compare_peers.py [--build build] [--core N] [--runs 3] [--frames 600]
                                [--only SUBSTRING]

With --only, just the rows whose TOVRA or FFmpeg name holds SUBSTRING (any case) are run, and
their table goes to standard output; README.md and the chart stay as they are.
"""

import argparse
import json
import os
import re
import resource
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
README = os.path.join(ROOT, "README.md")
CHART = os.path.join(ROOT, "docs", "perf", "peers.png")
BEGIN, END = "<!-- peers:begin -->", "<!-- peers:end -->"
WIDTH, HEIGHT, RATE = 720, 480, "30000/1001"

# The inputs, all 720x480 4:2:0 with grain that changes from frame to frame: progressive,
# interlaced (top field first, fields of a 60p source), and 3:2 telecined film. "<name> rgb" is
# the same clip as raw 32-bit RGB (bytes B, G, R, X) for the filters that take no 4:2:0; FFmpeg
# reads it as bgr0 and converts where its filter wants planar RGB.
SOURCES = {
    "progressive": f"testsrc2=size={WIDTH}x{HEIGHT}:rate={RATE},noise=alls=8:allf=t",
    "interlaced": f"testsrc2=size={WIDTH}x{HEIGHT}:rate=60000/1001,noise=alls=8:allf=t,"
    "interlace=scan=tff",
    "telecined": f"testsrc2=size={WIDTH}x{HEIGHT}:rate=24000/1001,noise=alls=8:allf=t,"
    "telecine=first_field=top:pattern=23",
}

YADIF = ["-f", "deinterlace", "-c", 'Config(5, 0, "")']
IVTC = ["-f", "IVTC v4", "-c", 'Config(1, 15, 2, 4, 25, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, "")',
        "-f", "remove frames", "-c", "Config(4, 1, 5)"]
VHS_III = ["-f", "vhs iii", "-c", "Config(1, 1, 1, 0, 0, 1, 0, 0, 0, 327688, 917524, 6553625, "
           "13107280, 16910340, 84084481)"]
# Saturation, brightness and contrast beside eq; saturation and hue beside hue.
SAT_BRIGHT_CONTR = ["-f", "sat/hue", "-c", "Config(30, 0, 10, 20, 0, 0)"]
SAT_HUE = ["-f", "sat/hue", "-c", "Config(30, 40, 0, 0, 0, 0)"]

# (our filter, input, tovra arguments, [(peer, ffmpeg -vf)]).
PAIRS = [
    ("Yadif", "interlaced", YADIF,
     [("yadif", "yadif=mode=0:parity=tff"), ("bwdif", "bwdif=mode=0:parity=tff")]),
    ("IVTC + Remove Frames", "telecined", IVTC,
     [("fieldmatch,decimate", "fieldmatch=order=tff,decimate")]),
    ("Deinterlace II", "interlaced rgb", ["-f", "deinterlace ii"],
     [("w3fdif", "w3fdif=filter=complex:mode=frame:deint=all")]),
    ("Smart Deinterlace", "interlaced rgb", ["-f", "smart deinterlace"],
     [("kerndeint", "kerndeint=thresh=10"),
      # Raw frames carry no field flags: setfield marks them interlaced, or yadif would pass
      # them through untouched.
      ("yadif=deint=interlaced", "setfield=tff,yadif=mode=0:parity=tff:deint=interlaced")]),
    ("Median", "progressive", ["-f", "median"], [("median", "median=radius=1")]),
    ("VHS II", "progressive rgb", ["-f", "vhs ii"],
     [("atadenoise", "atadenoise"), ("hqdn3d", "hqdn3d")]),
    ("VHS III", "progressive", VHS_III, [("atadenoise", "atadenoise"), ("hqdn3d", "hqdn3d")]),
    ("Sat/Hue/Bright/Contr: saturation, brightness, contrast", "progressive", SAT_BRIGHT_CONTR,
     [("eq", "eq=contrast=1.2:brightness=0.04:saturation=1.3")]),
    ("Sat/Hue/Bright/Contr: saturation, hue", "progressive", SAT_HUE,
     [("hue", "hue=h=40:s=1.3")]),
    ("Add Border", "progressive", ["-f", "add border", "-c", "Config(8, 8, 16, 16, 0, 0, 0)"],
     [("pad", "pad=w=iw+32:h=ih+16:x=16:y=8")]),
    ("Chroma Shift", "progressive", ["-f", "chroma shift"],
     [("chromashift", "chromashift=cbh=-7:crh=-7")]),
    ("Auto YUY2", "interlaced", ["-f", "auto yuy2", "-c", "Config(0, 1, 4)"],
     [("scale to yuyv422", "scale=interl=1,format=yuyv422")]),
    ("tovra, empty chain", "progressive", [], [("ffmpeg Y4M to null", None)]),
]

# Per-pixel filters beside a frame copy of what they write (benchmark cases, SSE2 path).
PER_PIXEL_REPETITIONS = 6
PER_PIXEL = [
    "Sat/Hue/Bright/Contr/YUV420Planar", "Add Border/YUV420Planar", "Chroma Shift/YUV420Planar",
    "Wide Sreen/XRGB8888", "Deinterlace Blend/YUV420Planar",
    "Deinterlace Interpolate/YUV420Planar", "Deinterlace Trilinear/YUV420Planar",
    "Field Shift/YUV420Planar",
    "Correct Frame Rate Blur/YUYV", "InterlaceMotion/YUYV", "Remove Frames/YUV420Planar",
    "Auto YUY2/YUV420Planar",
]


def run(command):
    done = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if done.returncode != 0:
        sys.exit(f"{' '.join(command)} failed:\n{done.stderr}")


def make_inputs(folder, frames, needed):
    paths = {}
    for name, graph in SOURCES.items():
        if name not in needed:
            continue
        path = os.path.join(folder, name + ".y4m")
        run(["ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i", graph,
             "-frames:v", str(frames), "-pix_fmt", "yuv420p", path])
        paths[name] = path
        rgb = os.path.join(folder, name + ".rgb")
        run(["ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-i", path, "-f", "rawvideo",
             "-pix_fmt", "bgr0", rgb])
        paths[name + " rgb"] = rgb
    return paths


def input_arguments(source, paths, for_ffmpeg):
    if not source.endswith(" rgb"):
        return ["-i", paths[source]]
    if for_ffmpeg:
        return ["-f", "rawvideo", "-pix_fmt", "bgr0", "-video_size", f"{WIDTH}x{HEIGHT}",
                "-framerate", RATE, "-i", paths[source]]
    return ["--raw", f"{WIDTH}x{HEIGHT}:xrgb8888:{RATE}", "-i", paths[source]]


def seconds(command):
    """Processor time (user and system, every thread) of one run: unlike the wall clock it
    leaves out the time the pinned core spent on other programs of a shared machine."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    run(command)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def matches(only, *names):
    return only is None or any(only.lower() in name.lower() for name in names)


def chosen_pairs(only):
    """The pairs to run, with only the peers that match unless our own name does."""
    chosen = []
    for name, source, ours, peers in PAIRS:
        if not matches(only, name):
            peers = [peer for peer in peers if matches(only, peer[0])]
        if peers:
            chosen.append((name, source, ours, peers))
    return chosen


def compare(args, paths, pairs):
    pin = ["taskset", "-c", str(args.core)]
    tovra = os.path.join(args.build, "tovra")
    rows = []
    for name, source, ours, peers in pairs:
        commands = [pin + [tovra, "run", "-q"] + input_arguments(source, paths, False) + ours +
                    ["-o", "null"]]
        for _, vf in peers:
            filters = ["-vf", vf] if vf else []
            commands.append(pin + ["ffmpeg", "-nostdin", "-loglevel", "error", "-threads", "1",
                                   "-filter_threads", "1"] +
                            input_arguments(source, paths, True) + filters + ["-f", "null", "-"])
        best = [float("inf")] * len(commands)
        for _ in range(args.runs):  # in turn, so that a busy moment hits both sides
            for i, command in enumerate(commands):
                best[i] = min(best[i], seconds(command))
        for (peer, _), peer_time in zip(peers, best[1:]):
            rows.append((name, args.frames / best[0], peer, args.frames / peer_time))
        print(f"{name}: {args.frames / best[0]:.0f} fps; " +
              ", ".join(f"{p}: {args.frames / t:.0f} fps" for (p, _), t in zip(peers, best[1:])),
              file=sys.stderr)
    return rows


def per_pixel(args, cases):
    """Filter time over frame-copy time at 720x480, best of the repetitions."""
    if not cases:
        return []
    def escape(text):  # the benchmark program's regular expressions are POSIX extended ones
        return re.sub(r"([][.*+?^$(){}|\\])", r"\\\1", text)

    pattern = "|".join(escape(f"Filters/{case}/SSE2/{WIDTH}/{HEIGHT}") for case in cases)
    bench = os.path.join(args.build, "bench", "tovra_bench")
    output = subprocess.run(
        ["taskset", "-c", str(args.core), bench,
         f"--benchmark_filter=^({pattern})$|^FrameCopy/[^/]*/7[0-9]*x4[0-9]*/",
         "--benchmark_format=json", "--benchmark_min_time=0.2",
         f"--benchmark_repetitions={PER_PIXEL_REPETITIONS}",
         # filter and copy repetitions alternate, so that a busy moment hits both
         "--benchmark_enable_random_interleaving=true"],
        check=True, capture_output=True, text=True).stdout
    best = {}
    labels = {}
    for entry in json.loads(output)["benchmarks"]:
        if entry.get("run_type") != "iteration":
            continue
        name = entry["run_name"]
        best[name] = min(best.get(name, float("inf")), entry["cpu_time"])
        if entry.get("label"):
            labels[name] = entry["label"]
    rows = []
    for case in cases:
        name = f"Filters/{case}/SSE2/{WIDTH}/{HEIGHT}"
        if name not in best or name not in labels:
            continue
        copy = labels[name]
        copy_name = next((n for n in best if n.startswith(copy + "/")), None)
        if copy_name:
            rows.append((case, best[name], best[copy_name]))
    return rows


def table(rows, copies, args, with_chart=True):
    cpu = "unknown processor"
    try:
        with open("/proc/cpuinfo") as info:
            cpu = next(line.split(":", 1)[1].strip() for line in info
                       if line.startswith("model name"))
    except (OSError, StopIteration):
        pass
    lines = [
        f"{args.frames} frames of {WIDTH}x{HEIGHT} 4:2:0 ({cpu}), read from the same file by both "
        f"sides, one core (`taskset -c {args.core}`), FFmpeg with `-threads 1 -filter_threads 1`, "
        f"output to null; frames per second of processor time (user and system, the whole "
        f"process), best of {args.runs} runs taken in turn. Regenerate with "
        "`scripts/compare_peers.py` (after a build in `build/`).",
        "",
        "| TOVRA | frames/s | FFmpeg | frames/s | TOVRA ÷ FFmpeg |",
        "| --- | ---: | --- | ---: | ---: |",
    ]
    for name, ours, peer, theirs in rows:
        lines.append(f"| {name} | {ours:.0f} | {peer} | {theirs:.0f} | {ours / theirs:.2f}× |")
    lines += [
        "",
        "Per-pixel filters beside a plain copy of the frame they write (Google Benchmark, "
        f"`bench/filter_paths_bench.cpp`, {WIDTH}x{HEIGHT}, SSE2 path with AVX2 where the filter has "
        f"it, processor time, best of {PER_PIXEL_REPETITIONS} repetitions taken in random order):",
        "",
        "| filter / format | µs per frame | frame copy µs | ÷ copy |",
        "| --- | ---: | ---: | ---: |",
    ]
    for case, filter_us, copy_us in copies:
        lines.append(f"| {case} | {filter_us:.0f} | {copy_us:.0f} | {filter_us / copy_us:.2f}× |")
    if with_chart:
        lines += ["", "![TOVRA beside FFmpeg](docs/perf/peers.png)"]
    return "\n".join(lines)


def chart(rows, copies):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    import matplotlib.ticker

    figure, (left, right) = plt.subplots(1, 2, figsize=(15, 8), width_ratios=[1, 1])
    labels = [f"{name} vs {peer}" for name, _, peer, _ in rows]
    ratios = [ours / theirs for _, ours, _, theirs in rows]
    left.barh(labels, ratios, color=["tab:green" if r >= 1 else "tab:red" for r in ratios])
    left.axvline(1.0, color="black", linewidth=1)
    left.set_xscale("log")  # Median's lead would flatten every other bar
    left.xaxis.set_major_formatter(matplotlib.ticker.FuncFormatter(lambda v, _: f"{v:g}×"))
    left.invert_yaxis()
    left.set_xlabel("speed of TOVRA ÷ speed of FFmpeg (one core, log scale)")
    left.set_title("TOVRA beside its FFmpeg peer")
    names = [case for case, _, _ in copies]
    times = [filter_us / copy_us for _, filter_us, copy_us in copies]
    right.barh(names, times, color=["tab:green" if t <= 1.5 else "tab:red" for t in times])
    right.axvline(1.5, color="black", linewidth=1, linestyle="--")
    right.invert_yaxis()
    right.set_xlabel("time ÷ time of a frame copy")
    right.set_title("Per-pixel filters beside a frame copy")
    figure.tight_layout()
    os.makedirs(os.path.dirname(CHART), exist_ok=True)
    figure.savefig(CHART, dpi=90)


def update_readme(text):
    with open(README) as f:
        readme = f.read()
    block = f"{BEGIN}\n{text}\n{END}"
    if BEGIN in readme and END in readme:
        readme = re.sub(re.escape(BEGIN) + ".*?" + re.escape(END), lambda _: block, readme,
                        flags=re.S)
    else:
        sys.exit(f"README.md has no {BEGIN} ... {END} block")
    with open(README, "w") as f:
        f.write(readme)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--core", type=int, default=os.cpu_count() - 1)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--frames", type=int, default=600)
    parser.add_argument("--only", metavar="SUBSTRING",
                        help="run only the matching rows; print their table, leave README alone")
    args = parser.parse_args()
    pairs = chosen_pairs(args.only)
    cases = [case for case in PER_PIXEL if matches(args.only, case)]
    if not pairs and not cases:
        sys.exit(f"no row matches {args.only!r}")
    needed = {source.removesuffix(" rgb") for _, source, _, _ in pairs}
    with tempfile.TemporaryDirectory() as folder:
        paths = make_inputs(folder, args.frames, needed)
        rows = compare(args, paths, pairs)
    copies = per_pixel(args, cases)
    if args.only is not None:
        print(table(rows, copies, args, with_chart=False))
        return
    chart(rows, copies)
    update_readme(table(rows, copies, args))


if __name__ == "__main__":
    main()
