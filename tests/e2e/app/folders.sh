#!/usr/bin/env bash
# The real application keeps its data, config and cache folders, and the web view's storage and
# cache inside them, to the user alone (0700): the web view's local storage holds the session's
# bearer token. A data folder an earlier run left open is closed on the next start.
. "$(dirname "$0")/lib.sh"
id=com.quellmoth.desktop
mkdir -p "$XDG_DATA_HOME/$id/webview"
chmod 755 "$XDG_DATA_HOME/$id" "$XDG_DATA_HOME/$id/webview"

start_app app1
wait_for "$QUELLMOTH_TEST_TMP/app1.err" '^quellmoth-trace: load-finished qmapp://localhost/index.html$'
stop_app

failed=0
for dir in "$XDG_DATA_HOME/$id" "$XDG_DATA_HOME/$id/webview" "$XDG_CONFIG_HOME/$id" \
    "$XDG_CACHE_HOME/$id" "$XDG_CACHE_HOME/$id/webview"; do
    mode=$(stat -c %a "$dir" 2>/dev/null || echo missing)
    echo "$mode $dir"
    [ "$mode" = 700 ] || { echo "FAIL: $dir is $mode, expected 700" >&2; failed=1; }
done
# The web view did write below them: the folders guard something.
[ -d "$XDG_DATA_HOME/$id/webview/storage" ] || fail "the web view made no storage folder"
[ "$failed" -eq 0 ] || fail "application folders open to others"
echo "folders: 1 passed, 0 failed"
