#!/usr/bin/env bash
# A command's round trip from the page through the native command table and back, in the real
# application: the median of 1,000 calls of a trivial command (plugin:app|version), beside the
# same number of calls the capability refuses before any handler runs (the IPC channel alone).
# Usage: tests/e2e/with-display bench/command_round_trip.sh build/bin/quellmoth
set -euo pipefail
cd "$(dirname "$0")/.."
exe=${1:-build/bin/quellmoth}
tmp=$QUELLMOTH_TEST_TMP
export QUELLMOTH_TEST_WEBUI_DIR="$PWD/bench/command-fixture" QUELLMOTH_BENCH_IPC=1
"$exe" >"$tmp/bench.out" 2>"$tmp/bench.err" &
pid=$!
trap 'kill -TERM $pid 2>/dev/null || true' EXIT
for ((i = 0; i < 1200; i++)); do
    grep -q '^TEST-REPORT bench ' "$tmp/bench.out" 2>/dev/null && break
    kill -0 "$pid" 2>/dev/null || { echo "the application ended" >&2; exit 1; }
    sleep 0.1
done
grep -q '^TEST-REPORT bench ' "$tmp/bench.out" || { echo "no figures" >&2; exit 1; }
# One call's round trip is the time from its arrival at the native side to the next one's:
# the page sends each call as soon as the previous answer is in. The page's own clock has a
# resolution of 1 ms, too coarse for one call.
median_gap() {
    # Arrivals 1-50 are the warm-up; 51-1050 the measured calls; 1051 ends the last of them.
    awk -v cmd="$1" '$1 == "quellmoth-ipc" && $3 == cmd { if (++n > 51) print $2 - last; last = $2 }' "$tmp/bench.err" |
        sort -n | awk '{ v[NR] = $1 } END { if (NR) printf "%.3f %.3f %d\n", v[int(NR / 2) + 1] / 1000, v[int(NR * 0.9)] / 1000, NR }'
}
read -r median p90 calls < <(median_gap 'plugin:app|version')
read -r ref_median ref_p90 ref_calls < <(median_gap 'plugin:window|maximize')
echo "command round trip, page -> command table -> page (median of $calls sequential calls of plugin:app|version after 50 warm-up calls):"
echo "  median ${median} ms, p90 ${p90} ms (target: median under 0.5 ms)"
echo "refused at the capability, no handler (the IPC channel alone, $ref_calls calls): median ${ref_median} ms, p90 ${ref_p90} ms"
awk -v a="$median" -v b="$ref_median" 'BEGIN { if (b > 0) printf "ratio command / channel alone: %.2f\n", a / b }'
