#!/usr/bin/env bash
# Runs every bench in bench/ one after the other and prints one table of figure, reference,
# ratio and target (bench/table.mjs). A bench that fails or times out shows as such in the table
# with its log named; the script itself always ends with status 0: benches print figures, they
# never fail a run. Each bench's whole output is kept in the log folder. Beside the table it prints
# the machine's yardsticks (bench/yardsticks.sh): a trivial process start and a bare page load.
# Usage: bench/all.sh [build dir] [log folder]   (build first: scripts/build)
# BENCHES="startup bridge_connect ..." runs only the benches named (the names of the table's logs).
set -uo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
logs=${2:-$(mktemp -d "${TMPDIR:-/tmp}/quellmoth-bench.XXXXXX")}
mkdir -p "$logs"
limit=${BENCH_TIMEOUT:-900}

# run NAME COMMAND...: the bench's output into $logs/NAME.log, its status into $logs/NAME.status.
run() {
    local name=$1
    shift
    if [ -n "${BENCHES:-}" ] && [[ " $BENCHES " != *" $name "* ]]; then return; fi
    echo "bench: $name" >&2
    timeout --kill-after=30 "$limit" "$@" >"$logs/$name.log" 2>&1 </dev/null
    echo $? >"$logs/$name.status"
}
display=tests/e2e/with-display
start_load=$(cut -d' ' -f1-3 /proc/loadavg)
# Measured first, with whatever else is asked: every table is read against them.
timeout --kill-after=30 300 "$display" bench/yardsticks.sh "$build" >"$logs/yardsticks.log" 2>&1 </dev/null

run startup bench/startup.sh "$build"
run run_latency_shell "$build/bin/bench_run_latency"
run run_engine "$build/bin/bench_run_engine"
run noise "$build/bin/bench_noise"
run preview_relay "$build/bin/bench_preview_relay"
run browser "$display" "$build/bin/bench_browser"
run cdp_engine "$display" "$build/bin/bench_cdp_engine"
run command_round_trip "$display" bench/command_round_trip.sh "$build/bin/quellmoth"
run bridge_connect node bench/bridge_connect.js "$build/bin/quellmoth"
run run_latency node bench/run_latency.js "$build/bin/quellmoth"
run run_burst node bench/run_burst.js "$build/bin/quellmoth"
run local_idle node bench/local_idle.js "$build/bin/quellmoth"
run initial_chunk node bench/initial_chunk.mjs
run board_render node bench/board_render.mjs
run board_render_8000 node bench/board_render.mjs 8000
run shell_approval node bench/shell_approval.mjs
run chat_stream env QUELLMOTH_EXE="$build/bin/quellmoth" node bench/chat_stream.mjs
run agent_panel node bench/agent_panel.mjs
run realtime_status node bench/realtime_status.mjs
run realtime_status_app "$display" node bench/realtime_status_app.mjs "$build"
run agent_browser_app env QUELLMOTH_TEST_SCREEN=1920x1080x24 "$display" node bench/agent_browser_app.mjs "$build"

echo "machine: $(nproc) cores; load average $start_load at the start, $(cut -d' ' -f1-3 /proc/loadavg) at the end; logs in $logs"
grep '^yardsticks: ' "$logs/yardsticks.log" || echo "yardsticks: not measured (see $logs/yardsticks.log)"
node bench/table.mjs "$logs"
exit 0
