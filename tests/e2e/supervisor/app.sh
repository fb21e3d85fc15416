#!/usr/bin/env bash
# The real application under Xvfb supervising the real agent, driven by a fixture page through
# the page global: bridge_spawn starts "bridge login --token T --host 127.0.0.1", the agent
# enrols against the stand-in and connects, its "Authenticated" line arrives as a
# "bridge-output" event, bridge_kill ends it with "bridge-exit", and bridge_exec whoami names the
# device it became.
. "$(dirname "$0")/../app/lib.sh"
src=$(cd "$(dirname "$0")/../../.." && pwd)
out=$QUELLMOTH_TEST_TMP/app.out
log=$XDG_DATA_HOME/com.quellmoth.desktop/logs/quellmoth.log

# The stand-in ends with its standard input: a pipe whose writing end this script holds, so
# the stand-in goes when the script does, however it ends.
standin_out=$QUELLMOTH_TEST_TMP/standin.out
mkfifo "$QUELLMOTH_TEST_TMP/standin.in"
node "$src/tests/backend/server.js" --exit-with-stdin --lifetime 170 <"$QUELLMOTH_TEST_TMP/standin.in" >"$standin_out" 2>&1 &
exec 4>"$QUELLMOTH_TEST_TMP/standin.in"
for ((i = 0; i < 100; i++)); do grep -q '^READY ' "$standin_out" && break; sleep 0.1; done
ready=$(grep '^READY ' "$standin_out") || { cat "$standin_out" >&2; echo "FAIL: no stand-in" >&2; exit 1; }
port=$(sed -E 's/.*"port":([0-9]+).*/\1/' <<<"$ready")
rpc_port=$(sed -E 's/.*"rpcPort":([0-9]+).*/\1/' <<<"$ready")
token=$(curl -fsS -X POST -d '{}' "http://127.0.0.1:$port/__control/cli/token" | sed -E 's/.*"token":"([^"]+)".*/\1/')

export QUELLMOTH_TEST_WEBUI_DIR="$(cd "$(dirname "$0")" && pwd)/app-fixture"
export QM_SUP_TOKEN=$token QM_SUP_RPC_PORT=$rpc_port BRIDGE_PORT=$port BRIDGE_SPARES=0 BROWSER=none
start_app app
wait_for "$out" '^TEST-REPORT (done|failed)' 120
expect() { grep -Fxq -- "TEST-REPORT $1" "$out" || fail "missing report: $1 (have: $(grep TEST-REPORT "$out" | tr '\n' '|'))"; }
expect 'spawned 1'
expect 'second spawn bridge daemon already running'
expect 'authenticated gen 1'
expect 'exit gen 1 code 1'
expect 'order ok'
device=$(curl -fsS -X POST -d '{}' "http://127.0.0.1:$port/__control/bridge/info" >/dev/null && grep -o '"deviceId": "[^"]*"' "$XDG_CONFIG_HOME/quellmoth/credentials.json" | head -n 1 | sed -E 's/.*: "([^"]*)"/\1/')
[ -n "$device" ] || fail "no device id in the credentials file"
expect "whoami code 0 device $device"
expect 'exec bridge_exec: subcommand not allowed: Some("login")'

grep -Eq '\[quellmoth_lib::bridge_proc\]\[INFO\] bridge daemon spawned \(gen 1, pid [0-9]+\): bridge login --token \[masked\] --host 127\.0\.0\.1 --port [0-9]+$' "$log" ||
    fail "no spawn line: $(grep bridge_proc "$log")"
grep -Eq '\[quellmoth_lib::bridge_proc\]\[INFO\] killing bridge daemon \(gen 1, pid [0-9]+\)$' "$log" || fail "no kill line"
grep -Eq '\[quellmoth_lib::bridge_proc\]\[INFO\] bridge daemon exited \(gen 1, code Some\(1\)\)$' "$log" || fail "no exit line"
grep -qF -- "$token" "$log" && fail "the enrolment token reached the log"
stop_app
echo "supervisor app: 1 passed, 0 failed"
