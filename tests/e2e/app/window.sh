#!/usr/bin/env bash
# The real application: the main window comes up inside the screen's work area at the
# configured size, its start document and a script chunk come from the embedded table, and a
# second run restores the size and position the first one ended with.
. "$(dirname "$0")/lib.sh"
read -r screen_w screen_h < <(xdotool getdisplaygeometry)

start_app app1
wait_for "$QUELLMOTH_TEST_TMP/app1.err" '^quellmoth-trace: load-finished qmapp://localhost/index.html$'
grep -Eq '^quellmoth-trace: asset /index.html -> /index.html text/html [0-9]+$' "$QUELLMOTH_TEST_TMP/app1.err" ||
    fail "start document not served from the table"
grep -Eq '^quellmoth-trace: asset /assets/[^ ]+\.js -> /assets/[^ ]+\.js text/javascript [0-9]+$' \
    "$QUELLMOTH_TEST_TMP/app1.err" || fail "no script chunk served from the table"
win=$(main_window)
read -r x y w h < <(geometry "$win")
echo "first run: $x $y ${w}x$h on ${screen_w}x$screen_h"
# 1200 x 900 configured; the screen is smaller, so the height is fitted to the work area.
expect_w=$((1200 < screen_w ? 1200 : screen_w))
expect_h=$((900 < screen_h ? 900 : screen_h))
[ "$w" -eq "$expect_w" ] && [ "$h" -eq "$expect_h" ] || fail "size ${w}x$h, expected ${expect_w}x$expect_h"
[ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le "$screen_w" ] && [ $((y + h)) -le "$screen_h" ] ||
    fail "window at $x,$y ${w}x$h is not inside the work area"

# The user moves and resizes the window, then the application ends.
xdotool windowsize --sync "$win" 900 600
xdotool windowmove --sync "$win" 30 40
sleep 0.3
stop_app
state="$XDG_CONFIG_HOME/com.quellmoth.desktop/.window-state.json"
[ -f "$state" ] || fail "no window state saved"
cat "$state"

start_app app2
wait_for "$QUELLMOTH_TEST_TMP/app2.err" '^quellmoth-trace: load-finished '
win=$(main_window)
read -r x y w h < <(geometry "$win")
echo "second run: $x $y ${w}x$h"
[ "$x $y $w $h" = "30 40 900 600" ] || fail "restored $x $y ${w}x$h, expected 30 40 900x600"
stop_app
echo "window: 1 passed, 0 failed"
