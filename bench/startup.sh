#!/usr/bin/env bash
# Start-up figures:
#   1. `quellmoth bridge --version` beside a trivial C program (target: within 1.5 times);
#   2. the desktop application beside a bare WebKitGTK window loading a local page, on one Xvfb
#      display, runs alternating (bench/startup_window.sh).
# Usage: bench/startup.sh [build dir] [runs]; APP_RUNS (default 9) sets the window runs.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
runs=${2:-200}
exe=$build/bin/quellmoth
trivial=$build/bench/bench_trivial
bare=$build/bench/bench_bare_webkit
[ -x "$exe" ] && [ -x "$trivial" ] && [ -x "$bare" ] || { echo "build first: scripts/build" >&2; exit 1; }

. bench/timing.sh

bridge=$(median_us "$exe" bridge --version)
base=$(median_us "$trivial")
echo "bridge --version: ${bridge} us median of $runs"
echo "trivial C program: ${base} us median of $runs"
awk -v b="$bridge" -v t="$base" 'BEGIN {printf "ratio: %.2f (target <= 1.25)\n", b / t}'

tests/e2e/with-display bash bench/startup_window.sh "$exe" "$bare" "${APP_RUNS:-9}"
