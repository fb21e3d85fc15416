#!/usr/bin/env bash
# Every plugin command the capability grants, called by the application's own page: each
# answers (with its value, its error, or "... is not supported on this platform") and none
# hangs; the window and web view queries, paths and base folders, operating-system facts and the
# clipboard answer with their values; the file-system writes refuse what was not dropped (the
# writes inside a dropped folder are drop-write.sh's); hostile arguments are refused; process exit ends the application with the page's code.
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
expect 'window|inner_position' "^ok \\{\"x\":$int,\"y\":$int\\}$"
expect 'window|cursor_position' "^ok \\{\"x\":$int,\"y\":$int\\}$"
expect 'window|current_monitor' '^ok \{"name":.*"size":\{"width":1280,"height":800\}.*"workArea":.*\}$'
expect 'window|monitor_from_point' '^ok \{"name":.*"size":\{"width":1280,"height":800\}.*\}$'
expect 'also4 window|monitor_from_point' '^ok null$'
expect 'window|get_all_windows' '^ok \["main"\]$'
expect 'window|title' '^ok "Granted fixture"$'
expect 'window|scale_factor' '^ok 1(\.0)?$'
expect 'window|theme' '^ok "(light|dark)"$'
for c in is_focused is_fullscreen is_minimized is_always_on_top; do
    expect "window|$c" '^ok (true|false)$'
done
# The main window is a resizable, closable, enabled window without the system's decorations
# (the web UI draws its own title bar).
expect 'window|is_decorated' '^ok false$'
for c in is_resizable is_closable is_enabled is_maximizable is_minimizable; do
    expect "window|$c" '^ok true$'
done
expect 'webview|get_all_webviews' '^ok \[\{"label":"main","windowLabel":"main"\}\]$'
expect 'webview|webview_position' '^ok \{"x":0,"y":0\}$'
expect 'webview|webview_size' "^ok $(line 'window|inner_size' | sed 's/^ok //; s/[{}]/\\&/g')\$"
expect 'also5 webview|webview_size' "^ok $(line 'window|inner_size' | sed 's/^ok //; s/[{}]/\\&/g')\$"
expect 'webview|internal_toggle_devtools' '^ok null$'
app_data="$XDG_DATA_HOME/com.quellmoth.desktop"
expect 'path|resolve_directory' "^ok \"$app_data/notes/today.txt\"\$"
expect 'also0 path|resolve_directory' "^ok \"$XDG_CONFIG_HOME/com.quellmoth.desktop\"\$"
expect 'also1 path|resolve_directory' "^ok \"${TMPDIR:-/tmp}\"\$"
expect 'also2 path|resolve_directory' "^ok \"$HOME\"\$"
expect 'also3 path|resolve_directory' "^ok \"$app_data/logs\"\$"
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
for c in copy_file exists lstat mkdir read_dir read_file read_text_file remove rename stat truncate write_file write_text_file; do
    expect "fs|$c" '^err forbidden path: /etc/passwd'
done
expect 'opener|open_url' '^err '
# What is not built says so.
for c in menu\|new tray\|new window\|activity_name window\|scene_identifier fs\|create fs\|open; do
    expect "$c" "^err plugin:$c is not supported on this platform\$"
done
# Hostile arguments are refused, without running the command elsewhere.
expect 'hostile window|outer_position' '^err window not found$'
expect 'hostile window|inner_size' '^err window not found$'
expect 'hostile path|join' '^err invalid args'
expect 'hostile path|normalize' '^err invalid args'
expect 'hostile process|exit' '^err invalid args'
expect 'hostile os|arch' "^ok \"$(uname -m)\"\$"
expect 'hostile resolve_directory-climbing' '^err invalid args `path`'
expect 'hostile resolve_directory-absolute' '^err invalid args `path`'
expect 'hostile resolve_directory-unknown' '^err invalid args `directory`'
expect 'hostile window|monitor_from_point' '^err invalid args `x`'
expect 'hostile webview|webview_size' '^err webview not found$'
# Process exit ends the application with the page's code.
set +e
wait "$app_pid"
status=$?
set -e
[ "$status" -eq 7 ] || fail "the application ended with $status, not 7"
echo "granted: 1 passed, 0 failed"
