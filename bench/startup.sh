#!/usr/bin/env bash
# Start-up figures:
#   1. `quellmoth bridge --version` beside a trivial C program (target: within 1.5 times);
#   2. the desktop application from exec to its start document loaded (under Xvfb).
# Usage: bench/startup.sh [build dir] [runs]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-200}
exe=$build/bin/quellmoth
trivial=$build/bench/bench_trivial
[ -x "$exe" ] && [ -x "$trivial" ] || { echo "build first: scripts/build" >&2; exit 1; }

# Median wall time of one start, in microseconds.
median_us() {
    local i t0 t1
    local -a samples=()
    for ((i = 0; i < runs; i++)); do
        t0=${EPOCHREALTIME/./}
        "$@" >/dev/null
        t1=${EPOCHREALTIME/./}
        samples+=($((t1 - t0)))
    done
    printf '%s\n' "${samples[@]}" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'
}

bridge=$(median_us "$exe" bridge --version)
base=$(median_us "$trivial")
echo "bridge --version: ${bridge} us median of $runs"
echo "trivial C program: ${base} us median of $runs"
awk -v b="$bridge" -v t="$base" 'BEGIN {printf "ratio: %.2f (target <= 1.50)\n", b / t}'

# The application: from exec until the main view reports its start document loaded.
app_runs=${APP_RUNS:-5}
tests/e2e/with-display bash -c '
    exe=$1 runs=$2
    for ((i = 0; i < runs; i++)); do
        rm -rf "$XDG_RUNTIME_DIR/com.quellmoth.desktop"
        log=$QUELLMOTH_TEST_TMP/bench.err
        : >"$log"
        t0=${EPOCHREALTIME/./}
        QUELLMOTH_TEST_TRACE=1 "$exe" 2>"$log" &
        pid=$!
        until grep -q "load-finished" "$log"; do
            kill -0 $pid 2>/dev/null || { echo "application ended early" >&2; exit 1; }
            sleep 0.005
        done
        t1=${EPOCHREALTIME/./}
        kill -TERM $pid; wait $pid || true
        echo $(((t1 - t0) / 1000))
    done | sort -n | awk "{a[NR]=\$1} END {print \"app start to start document loaded: \" a[int((NR+1)/2)] \" ms median of \" NR}"
' bash "$PWD/$exe" "$app_runs"
