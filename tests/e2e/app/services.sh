#!/usr/bin/env bash
# The desktop's services behind the plugins. Without a session bus: the main view's
# notification permission is granted, the notification is skipped with a log line, reveal
# falls back to opening the folder, and the clipboard's image is read as RGBA pixels. With a
# session bus of the test's own, where a notification daemon and a file manager answer: the
# notification is shown through the daemon and the file is shown by the file manager.
. "$(dirname "$0")/lib.sh"
export QUELLMOTH_TEST_WEBUI_DIR="$(cd "$(dirname "$0")" && pwd)/services-fixture"
log=$XDG_DATA_HOME/com.quellmoth.desktop/logs/quellmoth.log
mkdir -p "$QUELLMOTH_TEST_TMP/dl"
printf x >"$QUELLMOTH_TEST_TMP/dl/report.pdf"
export QM_REVEAL="$QUELLMOTH_TEST_TMP/dl/report.pdf"
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true' EXIT
expect() { grep -Fxq -- "TEST-REPORT $2" "$1" || fail "missing report: $2 ($(grep TEST-REPORT "$1" | tr '\n' '|'))"; }

# Without a session bus, and with an image on the clipboard.
"$QM_DESKTOP_PEER" clipboard >"$QUELLMOTH_TEST_TMP/clip.out" 2>&1 &
pids+=($!)
wait_file "$QUELLMOTH_TEST_TMP/clip.out" 'clipboard ready'

out=$QUELLMOTH_TEST_TMP/app1.out
QM_CLIPBOARD=1 start_app app1
wait_for "$out" '^TEST-REPORT (ready|error)' 60
expect "$out" 'permission granted'
expect "$out" 'notified'
grep -Eq '^TEST-REPORT reveal (ok|err) ' "$out" || fail "reveal was not answered"
expect "$out" 'image 3x2 255,0,0,255,0,255,0,255,0,0,255,255,255,255,255,128,0,0,0,255,0,0,0,255'
expect "$out" 'close ok null'
grep -Eq '^TEST-REPORT closed err resource id [0-9]+ is invalid$' "$out" || fail "a closed image still answered"
polls=$(tenths 5)
for ((i = 0; i < polls; i++)); do grep -q 'notification skipped' "$log" 2>/dev/null && break; sleep 0.1; done
grep -q '\[quellmoth_platform\]\[INFO\] No session bus for desktop notifications (.*); notification skipped' "$log" ||
    fail "no log line for the skipped notification"
stop_app

# With a session bus where the services answer.
dbus-daemon --session --nofork --print-address=1 >"$QUELLMOTH_TEST_TMP/bus.addr" 2>/dev/null &
pids+=($!)
wait_file "$QUELLMOTH_TEST_TMP/bus.addr" '.' 
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$QUELLMOTH_TEST_TMP/bus.addr")
export DBUS_SESSION_BUS_ADDRESS
"$QM_DESKTOP_PEER" services >"$QUELLMOTH_TEST_TMP/services.out" 2>&1 &
pids+=($!)
wait_file "$QUELLMOTH_TEST_TMP/services.out" 'services ready' 
out=$QUELLMOTH_TEST_TMP/app2.out
start_app app2
wait_for "$out" '^TEST-REPORT (ready|error)' 60
expect "$out" 'permission granted'
expect "$out" 'reveal ok null'
wait_file "$QUELLMOTH_TEST_TMP/services.out" '^notify '
grep -Fxq 'notify quellmoth|Build done|3 todos finished' "$QUELLMOTH_TEST_TMP/services.out" ||
    fail "the daemon got no notification: $(cat "$QUELLMOTH_TEST_TMP/services.out")"
grep -Fxq "show-items ['file://$QM_REVEAL']" "$QUELLMOTH_TEST_TMP/services.out" ||
    fail "the file manager was not asked: $(cat "$QUELLMOTH_TEST_TMP/services.out")"
stop_app
echo "services: 1 passed, 0 failed"
