#!/usr/bin/env bash
# A page keeps calling commands for a minute: the application stays up and every call is
# answered. Replies handed back to WebKit once broke its heap some seconds after the calls.
. "$(dirname "$0")/lib.sh"
export QUELLMOTH_TEST_WEBUI_DIR="$(cd "$(dirname "$0")" && pwd)/soak-fixture"
export QM_SOAK_VAR=soak
out=$QUELLMOTH_TEST_TMP/app.out
export QM_SOAK_SECONDS=${QM_SOAK_SECONDS:-60}
seconds=$QM_SOAK_SECONDS

start_app app
wait_for "$out" '^TEST-REPORT started$' 60
wait_for "$out" '^TEST-REPORT (done|error) ' $((seconds + 120))
grep -Eq '^TEST-REPORT done [0-9]+ 0 true$' "$out" || fail "soak: $(grep TEST-REPORT "$out" | tail -n 1)"
# The heap faults came some seconds after the last calls: the application must outlive them.
sleep 15
kill -0 "$app_pid" 2>/dev/null || fail "the application died after the calls"
stop_app
echo "soak: $(grep -Eo 'done [0-9]+' "$out" | cut -d' ' -f2) calls answered"
