#!/usr/bin/env bash
# Offline listening in the real application: the page starts the native recogniser, which hears
# a recorded utterance in place of the microphone (its test hook), and the page receives the
# words as events, then the end; a second session is stopped while it hears.
. "$(dirname "$0")/lib.sh"
here=$(cd "$(dirname "$0")" && pwd)
export QUELLMOTH_TEST_WEBUI_DIR="$here/listening-fixture"
export QUELLMOTH_SPEECH_TEST_WAV="$here/../../vectors/open-the-billing-page.wav"
out=$QUELLMOTH_TEST_TMP/app.out
reports() { grep '^TEST-REPORT ' "$out" | tr '\n' '|'; }

start_app app
# Loading the model and decoding on a loaded two-core machine take a while.
wait_for "$out" '^TEST-REPORT (done|error)' 240
grep -q '^TEST-REPORT error' "$out" && fail "$(reports)"
grep -Fxq 'TEST-REPORT started 1' "$out" || fail "no first session: $(reports)"
grep -Fxq 'TEST-REPORT heard 1 final open the billing page' "$out" || fail "wrong words: $(reports)"
grep -Fxq 'TEST-REPORT ended 1 null' "$out" || fail "the first session did not end cleanly: $(reports)"
grep -Eq '^TEST-REPORT partials [1-9]' "$out" || fail "no partial words: $(reports)"
grep -Fxq 'TEST-REPORT stopped 2 null' "$out" || fail "the stop: $(reports)"
grep -Fxq 'TEST-REPORT restarted 3' "$out" || fail "no start after the stop: $(reports)"
stop_app
echo "listening: 1 passed, 0 failed"
