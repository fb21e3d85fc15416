#!/usr/bin/env bash
# Restart through the process plugin: the exit hooks run, the same process comes back as the
# one instance (the lock and the socket went with the old image), without the spent sign-in
# link of its first arguments, and a later launch is still handed over to it.
. "$(dirname "$0")/lib.sh"
export QUELLMOTH_TEST_WEBUI_DIR="$(cd "$(dirname "$0")" && pwd)/plugins-fixture"
export QM_RESTART=1
out=$QUELLMOTH_TEST_TMP/app.out
log=$XDG_DATA_HOME/com.quellmoth.desktop/logs/quellmoth.log

start_app app --flag 'quellmoth://auth/login?token=s3cret'
wait_for "$out" '^TEST-REPORT run 1 ' 60
grep -Fxq 'TEST-REPORT run 1 args ["--flag","quellmoth://auth/login?token=s3cret"]' "$out" ||
    fail "first run: $(grep 'run 1' "$out")"
wait_for "$out" '^TEST-REPORT run 2 ' 60
grep -Fxq 'TEST-REPORT run 2 args ["--flag"]' "$out" || fail "second run: $(grep 'run 2' "$out")"
grep -q '^TEST-REPORT restart err' "$out" && fail "restart failed: $(grep 'restart err' "$out")"
kill -0 "$app_pid" || fail "the restarted application is not the same process"
# The first run's "ready" is already there: wait (bounded) for the second one.
polls=$(tenths 30)
for ((i = 0; i < polls; i++)); do
    [ "$(grep -c '^TEST-REPORT ready$' "$out")" -ge 2 ] && break
    sleep 0.1
done
[ "$(grep -c '^TEST-REPORT ready$' "$out")" -eq 2 ] || fail "not two runs"
# The window state was saved by the exit hooks of the first run.
[ -f "$XDG_CONFIG_HOME/com.quellmoth.desktop/.window-state.json" ] || fail "the exit hooks did not run"

# Still the one instance: a second launch is handed over and exits 0.
code=0
timeout 30 "$QUELLMOTH_EXE" 'quellmoth://open/after-restart' >"$QUELLMOTH_TEST_TMP/second.out" 2>&1 || code=$?
[ "$code" -eq 0 ] || fail "second launch exited $code"
polls=$(tenths 10)
for ((i = 0; i < polls; i++)); do grep -q 'after-restart' "$log" 2>/dev/null && break; sleep 0.1; done
grep -q 'Forwarding secondary-instance arguments: .*quellmoth://open/after-restart' "$log" ||
    fail "the second launch was not handed to the restarted instance"
window_named 'Plugins Fixture' >/dev/null
[ "$(windows_named 'Plugins Fixture')" -eq 1 ] || fail "not exactly one window"
stop_app
echo "restart: 1 passed, 0 failed"
