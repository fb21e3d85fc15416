#!/usr/bin/env bash
# The local voice's engine in the desktop web view: WebKitGTK's speech synthesis (Flite) lists
# US English voices of its own and an utterance fires its start and end events, with no network.
. "$(dirname "$0")/lib.sh"
export QUELLMOTH_TEST_WEBUI_DIR="$(cd "$(dirname "$0")" && pwd)/speech-fixture"
out=$QUELLMOTH_TEST_TMP/app.out

start_app app
wait_for "$out" '^TEST-REPORT (ready|error)' 120
grep -q '^TEST-REPORT error' "$out" && fail "$(grep '^TEST-REPORT error' "$out")"
reports() { grep '^TEST-REPORT ' "$out" | tr '\n' '|'; }
# WebKitGTK marks its built-in Flite voices as not local (localService false); they are offline.
grep -Eq '^TEST-REPORT voices [1-9][0-9]* .*/en[-_]US/' "$out" || fail "no US English voice: $(reports)"
grep -Eq '^TEST-REPORT spoke [^ ]+ start,(boundary,)?end$' "$out" || fail "the utterance did not start and end: $(reports)"
grep '^TEST-REPORT ' "$out"
stop_app
