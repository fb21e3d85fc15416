#!/usr/bin/env bash
# The page global and the command channel on the real application, with a fixture page: simple
# commands answer, errors come back as texts, events keep their order, a sandboxed frame
# reaches nothing, "-d" opens the developer tools, and a second launch with a link exits 0 and
# hands the link to the running instance.
. "$(dirname "$0")/lib.sh"
export QUELLMOTH_TEST_WEBUI_DIR="$(cd "$(dirname "$0")" && pwd)/ipc-fixture"
export QM_FIXTURE_VAR=hello
unset QM_FIXTURE_UNSET
out=$QUELLMOTH_TEST_TMP/app.out
log=$XDG_DATA_HOME/com.quellmoth.desktop/logs/quellmoth.log

start_app app -d
wait_for "$out" '^TEST-REPORT ready$' 60
expect() { grep -Fxq -- "TEST-REPORT $1" "$out" || fail "missing report: $1 ($(grep "TEST-REPORT ${1%% *}" "$out" | head -c 300))"; }
expect "values linux unix com.quellmoth.desktop 0.9.63 main"
expect 'env ok "hello"'
expect 'unset ok null'
expect 'missing err invalid args `name` for command `get_env_var`: command get_env_var missing required key name'
expect 'case err command Get_Env_Var not found'
expect 'args ["-d"]'
expect "cwd ok \"$PWD\""
expect 'opener err Not allowed to open url file:///etc/passwd'
expect 'exec keys code,stdout,stderr code 0'
grep -Eq '^TEST-REPORT spawn ok [0-9]+$' "$out" || fail "bridge_spawn did not reply a generation"
grep -Eq '^TEST-REPORT events (output,)+exit$' "$out" || fail "events out of order: $(grep events "$out")"
expect 'plugin err plugin:window|maximize not allowed. Command not found'
expect 'version ok "0.9.63"'
expect 'unsupported err plugin:menu|new is not supported on this platform'
expect 'hostname false'
expect 'deep err IPC message nested deeper than 128 levels'
expect 'after deep ok "0.9.63"'
wait_for "$out" '^TEST-REPORT iframe ' 10
expect 'iframe {"global":"undefined","parent":"blocked","top":"blocked","handler":"undefined","answered":false}'
grep -q QM_IFRAME_PROBE "$log" && fail "the sandboxed frame reached a command"
# Only a development build has the inspector; the others take the flag and show nothing.
devtools=unavailable
[ "${QUELLMOTH_DEVELOPER_EXTRAS:-OFF}" = ON ] && devtools=opened
grep -Eq "^quellmoth-trace: devtools-$devtools main\$" "$QUELLMOTH_TEST_TMP/app.err" || fail "no devtools-$devtools"
grep -q '\[quellmoth_lib\]\[INFO\] Opening devtools due to CLI flag$' "$log" || fail "no devtools log line"
grep -q 'Environment variable QM_FIXTURE_VAR = \[masked\]' "$log" || fail "no masked value line"
grep -q hello "$log" && fail "a variable's value reached the log"

# A second launch with a sign-in link: handed over, exits 0, no second window.
code=0
timeout 30 "$QUELLMOTH_EXE" 'quellmoth://auth/login?token=s3cret' >"$QUELLMOTH_TEST_TMP/second.out" 2>&1 || code=$?
[ "$code" -eq 0 ] || fail "second launch exited $code"
wait_for "$out" '^TEST-REPORT deeplink ' 10
expect 'deeplink ["quellmoth://auth/login?token=s3cret"]'
sleep 0.5
grep -q 'Forwarding secondary-instance arguments: \[".*", "quellmoth://auth/login?\[masked\]"\]' "$log" ||
    fail "no forwarding line"
grep -q s3cret "$log" && fail "the token reached the log"
[ "$(windows_named 'Quellmoth')" -eq 1 ] || fail "not exactly one window"
stop_app
echo "ipc: 1 passed, 0 failed"
