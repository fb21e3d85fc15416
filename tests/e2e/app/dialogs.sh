#!/usr/bin/env bash
# Dialogs that content in a frame opens (alert, confirm, prompt) in the real application: titled
# as coming from that content, never with the application's address; answered as the user
# answers them; and after a burst of them the rest are answered without being shown.
. "$(dirname "$0")/lib.sh"
export QUELLMOTH_TEST_WEBUI_DIR="$(cd "$(dirname "$0")" && pwd)/dialogs-fixture"
# The burst is three dialogs within ten seconds; on a loaded machine the answers below take
# longer than that, and the fourth dialog would be shown.
export QUELLMOTH_TEST_DIALOG_WINDOW_S=600
out=$QUELLMOTH_TEST_TMP/app.out
err=$QUELLMOTH_TEST_TMP/app.err
start_wm
trap 'kill "$wm_pid" 2>/dev/null || true' EXIT
start_app app
wait_for "$out" '^TEST-REPORT frame ready$' 60
title='Message from embedded content'

# The frame's script waits in each dialog, and the page hears of the answers only once the frame
# is done: the dialogs are followed through the trace, the answers checked at the end.
shown() { grep -c "script-dialog shown $1" "$err" || true; }
answer() {
    local dialog
    dialog=$(window_named "$title")
    xdotool windowactivate --sync "$dialog"
    xdotool key --clearmodifiers "$@"
}
wait_for "$err" 'script-dialog shown question' 30
answer Return                                      # the question: OK
polls=$(tenths 30)
for ((i = 0; i < polls && $(shown question) < 2; i++)); do sleep 0.1; done
[ "$(shown question)" -eq 2 ] || fail "no prompt after the question"
answer ctrl+a
xdotool type --clearmodifiers 'typed by me'
xdotool key --clearmodifiers Return                # the prompt: the user's own text
# The third dialog in ten seconds is the last one shown; the other alerts and the question
# after them are answered at once.
wait_for "$err" 'script-dialog shown alert' 30
answer Return
wait_for "$out" '^TEST-REPORT confirm after the burst false$' 30
grep -q '^TEST-REPORT confirm true$' "$out" || fail "the question was not answered OK: $(grep TEST-REPORT "$out" | tr '\n' '|')"
grep -q '^TEST-REPORT prompt typed by me$' "$out" || fail "the prompt did not get the typed text: $(grep TEST-REPORT "$out" | tr '\n' '|')"
grep -q '^TEST-REPORT alerts done$' "$out" || fail "the alerts did not end"
shown=$(grep -c 'script-dialog shown' "$err")
unshown=$(grep -c 'script-dialog answered unshown' "$err")
[ "$shown" -eq 3 ] && [ "$unshown" -eq 5 ] || fail "shown $shown, answered unshown $unshown (want 3 and 5)"
# No window ever carried the application's address.
xdotool search --name 'JavaScript|qmapp' >/dev/null 2>&1 && fail "a dialog titled with the application's address"
stop_app
echo "dialogs: 1 passed, 0 failed"
