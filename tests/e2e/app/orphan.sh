#!/usr/bin/env bash
# The bridge child ends with the application, even when the application dies without a word
# (here SIGKILL, as a crash would): no orphan keeps running with its arguments.
. "$(dirname "$0")/lib.sh"
export QUELLMOTH_TEST_WEBUI_DIR="$(cd "$(dirname "$0")" && pwd)/orphan-fixture"
out=$QUELLMOTH_TEST_TMP/app.out

# A server that takes the connection and never answers keeps the bridge waiting.
silent_log=$QUELLMOTH_TEST_TMP/silent.log
python3 -u -c '
import socket, time
s = socket.socket(); s.bind(("127.0.0.1", 0)); s.listen(8)
print("port", s.getsockname()[1])
held = []
while True:
    held.append(s.accept()[0])
' >"$silent_log" 2>&1 &
silent_pid=$!
trap 'kill "$silent_pid" 2>/dev/null || true' EXIT
# Each bounded wait below: ten seconds on a quiet machine.
polls=$(tenths 10)
for ((i = 0; i < polls; i++)); do grep -q '^port ' "$silent_log" 2>/dev/null && break; sleep 0.1; done
export QM_SILENT_PORT=$(sed -n 's/^port //p' "$silent_log")
[ -n "$QM_SILENT_PORT" ] || fail "no silent server"

start_app app
wait_for "$out" '^TEST-REPORT (spawned|error)' 60
grep -Eq '^TEST-REPORT spawned [0-9]+$' "$out" || fail "$(grep TEST-REPORT "$out")"
child=""
for ((i = 0; i < polls; i++)); do
    child=$(ps -o pid= --ppid "$app_pid" -o args= | awk '$3 == "bridge" && $4 == "login" {print $1}' | head -n 1)
    [ -n "$child" ] && break
    sleep 0.1
done
[ -n "$child" ] || fail "no bridge child of the application"
kill -KILL "$app_pid"
wait "$app_pid" 2>/dev/null || true
for ((i = 0; i < polls; i++)); do kill -0 "$child" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$child" 2>/dev/null; then
    ps -o pid,ppid,args -p "$child" >&2 || true
    kill -KILL "$child" 2>/dev/null || true
    fail "the bridge child outlived the application"
fi
echo "orphan: 1 passed, 0 failed"
