#!/usr/bin/env bash
# The machine's own yardsticks, printed beside the table of bench/all.sh so that figures from
# different machines can be read against each other: how long a trivial C program takes from
# fork to exit (bench/trivial.c, median of 200), and how long a bare WebKitGTK window takes
# from exec to its local page loaded (bench/bare_webkit.c, median of 5). Run under
# tests/e2e/with-display.
# Usage: bench/yardsticks.sh [build dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
trivial=$build/bench/bench_trivial
bare=$build/bench/bench_bare_webkit
[ -x "$trivial" ] && [ -x "$bare" ] || { echo "build first: scripts/build" >&2; exit 1; }
. bench/timing.sh

runs=200
process_us=$(median_us "$trivial")

tmp=$(mktemp -d "${TMPDIR:-/tmp}/quellmoth-yardsticks.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
page="file://$PWD/bench/bare_page.html"
loads=()
for ((i = 0; i < 5; i++)); do
    bare_start "$page" "$tmp/bare.err"
    loads+=("$load_ms")
    stop $pid
done
page_ms=$(printf '%s\n' "${loads[@]}" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
awk -v p="$process_us" -v w="$page_ms" 'BEGIN {
    printf "yardsticks: trivial process start %.2f ms (fork, exec and exit of a C program, median of 200); bare WebKitGTK page %d ms (exec to load finished, median of 5)\n", p / 1000, w
}'
