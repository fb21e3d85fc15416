#!/usr/bin/env bash
# A file dragged from another application's window onto the main window arrives once, with
# its path and a position, and becomes readable through the file-system plugin; a file that
# was not dropped stays refused.
. "$(dirname "$0")/lib.sh"
export QUELLMOTH_TEST_WEBUI_DIR="$(cd "$(dirname "$0")" && pwd)/plugins-fixture"
out=$QUELLMOTH_TEST_TMP/app.out
files=$QUELLMOTH_TEST_TMP/files
mkdir -p "$files"
printf 'dropped text' >"$files/dropped.txt"
printf 'not dropped' >"$files/other.txt"
export QM_UNDROPPED="$files/other.txt"
start_wm
trap 'kill "$wm_pid" "${src_pid:-}" 2>/dev/null || true' EXIT

start_app app
wait_for "$out" '^TEST-REPORT ready$' 60
drag_onto "$files/dropped.txt" 'Plugins Fixture'
wait_for "$out" '^TEST-REPORT undropped ' 20
expect() { grep -Fxq -- "TEST-REPORT $1" "$out" || fail "missing report: $1 ($(grep TEST-REPORT "$out" | tr '\n' '|'))"; }
expect "enter [\"$files/dropped.txt\"]"
expect "drop [\"$files/dropped.txt\"] at true"
expect 'stat isFile true size 12'
expect 'read dropped text'
expect "undropped err forbidden path: $files/other.txt"
sleep 0.5
[ "$(grep -c '^TEST-REPORT drop ' "$out")" -eq 1 ] || fail "the drop arrived $(grep -c '^TEST-REPORT drop ' "$out") times"
grep -Eq '^quellmoth-trace: file-drop 1$' "$QUELLMOTH_TEST_TMP/app.err" || fail "no drop trace"
stop_app
echo "drop: 1 passed, 0 failed"
