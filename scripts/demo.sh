#!/usr/bin/env bash
# The main job on the built-in demo input: builds the module and tovra, then runs `tovra demo`.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install_deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
ninja -C build tovra Filtres_TOVRA
./build/tovra demo "$@"
