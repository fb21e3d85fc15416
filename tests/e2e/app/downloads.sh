#!/usr/bin/env bash
# The page's own saves reach the downloads folder: each object URL it saves becomes a file of
# its own there (a second save of a name gets "name (1)"), one opened without a name is
# downloaded rather than shown, the page hears each end with the file's path (which the web UI
# turns into its download notices) and stays where it was.
. "$(dirname "$0")/lib.sh"
export QUELLMOTH_TEST_WEBUI_DIR="$(cd "$(dirname "$0")" && pwd)/downloads-fixture"
out=$QUELLMOTH_TEST_TMP/app.out
dl=$HOME/Downloads
reports() { grep '^TEST-REPORT ' "$out" | tr '\n' '|'; }

start_app app
wait_for "$out" '^TEST-REPORT (done|error)' 60
grep -Fxq 'TEST-REPORT done qmapp://localhost/index.html' "$out" || fail "the page moved or failed: $(reports)"
grep -Fxq "TEST-REPORT download done true $dl/export.json" "$out" || fail "no export.json: $(reports)"
grep -Fxq "TEST-REPORT download done true $dl/export (1).json" "$out" || fail "no export (1).json: $(reports)"
opened=$(grep -E "^TEST-REPORT download done true $dl/" "$out" | grep -v 'export' | sed "s|^TEST-REPORT download done true ||")
[ -n "$opened" ] && [ -f "$opened" ] || fail "the unnamed save: $(reports)"
[ "$(cat "$dl/export.json")" = '{"export":1}' ] || fail "export.json holds $(cat "$dl/export.json")"
[ "$(cat "$dl/export (1).json")" = '{"export":2}' ] || fail "export (1).json holds $(cat "$dl/export (1).json")"
[ "$(cat "$opened")" = '{"opened":true}' ] || fail "$opened holds $(cat "$opened")"
grep -q 'navigation-refused blob:' "$QUELLMOTH_TEST_TMP/app.err" && fail "a save was refused"
stop_app
echo "downloads: 1 passed, 0 failed"
