#!/usr/bin/env bash
# Every plugin command the capability grants, called by the application's own page: each
# answers (with its value, its error, or "... is not supported on this platform") and none
# hangs; the window queries, paths, operating-system facts and the clipboard answer with their
# values; hostile arguments are refused; process exit ends the application with the page's code.
. "$(dirname "$0")/lib.sh"
export QUELLMOTH_TEST_WEBUI_DIR="$(cd "$(dirname "$0")" && pwd)/granted-fixture"
export QUELLMOTH_UPDATER_ENDPOINT=http://127.0.0.1:9/latest.json
out=$QUELLMOTH_TEST_TMP/app.out
# The clipboard needs an owner of the selection to read back from: the application is one.
start_app app
# 60 s per command at most, all at once; the reports follow.
wait_for "$out" '^TEST-REPORT (done|error|no page global)' 150
grep -q '^TEST-REPORT error\|^TEST-REPORT no page global' "$out" && fail "the fixture failed: $(grep TEST-REPORT "$out" | tail -3)"
reports=$(grep '^TEST-REPORT ' "$out" | sed 's/^TEST-REPORT //')
# line NAME: what the report line that starts with NAME says after it.
line() { awk -v p="$1 " 'index($0, p) == 1 { print substr($0, length(p) + 1); exit }' <<<"$reports"; }
expect() { # NAME REGEX
    local got
    got=$(line "$1")
    [[ $got =~ $2 ]] || fail "$1 answered '$got', not /$2/"
}
# Every command answered, none hung.
total=$(grep -E '^TEST-REPORT done ' "$out" | awk '{print $3}')
[ "$total" -ge 130 ] || fail "only $total commands were called"
answered=$(grep -cE '^TEST-REPORT [a-z-]+\|[a-z_]+ (ok|err) ' "$out" || true)
[ "$answered" -eq "$total" ] || fail "$answered of $total commands answered: $(grep -E '^TEST-REPORT [a-z-]+\|[a-z_]+ hang' "$out" | tr '\n' '|')"
# What is built answers with its value.
int='-?[0-9]+'
expect 'window|outer_position' "^ok \\{\"x\":$int,\"y\":$int\\}$"
expect 'window|outer_size' '^ok \{"width":[1-9][0-9]*,"height":[1-9][0-9]*\}$'
expect 'window|inner_size' '^ok \{"width":[1-9][0-9]*,"height":[1-9][0-9]*\}$'
expect 'window|available_monitors' '^ok \[\{"name":.*"size":\{"width":[1-9][0-9]*,"height":[1-9][0-9]*\}.*"workArea":.*"scaleFactor":1(\.0)?\}\]$'
expect 'window|primary_monitor' '^ok (null|\{"name":.*"workArea":.*\})$'
expect 'window|is_visible' '^ok true$'
expect 'window|is_maximized' '^ok (true|false)$'
expect 'window|set_title' '^ok null$'
expect 'os|platform' '^ok "linux"$'
expect 'os|family' '^ok "unix"$'
expect 'os|os_type' '^ok "Linux"$'
expect 'os|exe_extension' '^ok ""$'
expect 'os|arch' "^ok \"$(uname -m)\"\$"
expect 'os|version' "^ok \"$(uname -r)\"\$"
expect 'os|locale' '^ok (null|"[A-Za-z-]+")$'
expect 'path|join' '^ok "/c/d/e"$'
expect 'path|normalize' '^ok "a/c"$'
expect 'path|dirname' '^ok "/srv/data"$'
expect 'path|basename' '^ok "report"$'
expect 'path|extname' '^ok "gz"$'
expect 'path|is_absolute' '^ok true$'
expect 'path|resolve' '^ok "/.*/y"$'
expect 'clipboard-manager|write_text' '^ok null$'
expect 'clipboard-back' '^ok "granted clipboard text"$'
# The file system reaches nothing that was not dropped; the opener no other scheme.
for c in copy_file create exists lstat mkdir read_dir read_file read_text_file remove rename stat truncate write_file write_text_file; do
    expect "fs|$c" '^err '
done
expect 'fs|read_file' '^err forbidden path: /etc/passwd'
expect 'opener|open_url' '^err '
# What is not built says so.
for c in menu\|new tray\|new window\|cursor_position; do
    expect "$c" "^err plugin:$c is not supported on this platform\$"
done
# Hostile arguments are refused, without running the command elsewhere.
expect 'hostile window|outer_position' '^err window not found$'
expect 'hostile window|inner_size' '^err window not found$'
expect 'hostile path|join' '^err invalid args'
expect 'hostile path|normalize' '^err invalid args'
expect 'hostile process|exit' '^err invalid args'
expect 'hostile os|arch' "^ok \"$(uname -m)\"\$"
# Process exit ends the application with the page's code.
set +e
wait "$app_pid"
status=$?
set -e
[ "$status" -eq 7 ] || fail "the application ended with $status, not 7"
echo "granted: 1 passed, 0 failed"
