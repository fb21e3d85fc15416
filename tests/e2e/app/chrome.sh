#!/usr/bin/env bash
# The window chrome's commands through the real plugins change the real window under a real
# window manager: the title, minimize and unminimize, toggle maximize both ways, a move from
# the drag region, a resize from an edge, and close ending the application.
. "$(dirname "$0")/lib.sh"
export QUELLMOTH_TEST_WEBUI_DIR="$(cd "$(dirname "$0")" && pwd)/plugins-fixture"
out=$QUELLMOTH_TEST_TMP/app.out
start_wm
trap 'kill "$wm_pid" 2>/dev/null || true' EXIT

start_app app
wait_for "$out" '^TEST-REPORT ready$' 60
expect() { grep -Fxq -- "TEST-REPORT $1" "$out" || fail "missing report: $1"; }
expect 'opener err Not allowed to open url file:///etc/passwd'
win=$(window_named 'Plugins Fixture')  # set_title retitled it
read -r screen_w screen_h < <(xdotool getdisplaygeometry)
click() { xdotool mousemove --window "$win" "$1" "$2" click 1; }

# Minimize: the page goes hidden (the window is iconified), then unminimizes itself.
click 150 125
wait_for "$out" '^TEST-REPORT visibility hidden$' 20
wait_for "$out" '^TEST-REPORT unminimize ok null$' 20
wait_for "$out" '^TEST-REPORT visibility visible$' 20
window_named 'Plugins Fixture' >/dev/null

# Maximize and back.
read -r x0 y0 w0 h0 < <(geometry "$win")
click 300 125
wait_for "$out" "^TEST-REPORT maximized true ${screen_w}x${screen_h}\$" 20
read -r x y w h < <(geometry "$win")
[ "$w $h" = "$screen_w $screen_h" ] || fail "maximized to ${w}x$h, not ${screen_w}x$screen_h"
click 300 125
wait_for "$out" '^TEST-REPORT maximized false ' 20
read -r x y w h < <(geometry "$win")
[ "$w $h" = "$w0 $h0" ] || fail "restored to ${w}x$h, not ${w0}x$h0"

# Smaller than the screen, so that a move and a resize have room.
xdotool windowsize --sync "$win" 700 500
xdotool windowmove --sync "$win" 100 100
sleep 0.3
read -r x0 y0 w0 h0 < <(geometry "$win")

# drag_by DX DY: with the button down on the drag region or an edge, moves the pointer by
# DX,DY eight times and lets go. The window manager takes over only once the application has
# asked it to, which a loaded machine does late: after the first step the pointer wiggles until
# the window follows (10 s at most), so no step is spent before the window manager has the drag.
drag_by() {
    local before i step polls
    before=$(geometry "$win")
    xdotool mousemove_relative -- "$1" "$2"
    polls=$(tenths 10)
    for ((i = 0; i < polls; i++)); do
        [ "$(geometry "$win")" != "$before" ] && break
        xdotool mousemove_relative -- 1 0
        xdotool mousemove_relative -- -1 0
        sleep 0.1
    done
    for step in 2 3 4 5 6 7 8; do xdotool mousemove_relative -- "$1" "$2"; sleep 0.05; done
    xdotool mouseup 1
}

# A move from the drag region.
xdotool mousemove --window "$win" 300 16 mousedown 1
drag_by 10 5
read -r x y w h < <(settled_geometry "$win" "$x0 $y0 $w0 $h0")
echo "moved from $x0,$y0 to $x,$y"
[ "$x" -gt "$x0" ] && [ "$y" -gt "$y0" ] || fail "the drag region did not move the window ($x0,$y0 -> $x,$y)"
[ "$w $h" = "$w0 $h0" ] || fail "the move changed the size"

# A resize from the east edge.
read -r x0 y0 w0 h0 < <(geometry "$win")
xdotool mousemove --window "$win" $((w0 - 4)) 300 mousedown 1
drag_by 10 0
read -r x y w h < <(settled_geometry "$win" "$x0 $y0 $w0 $h0")
echo "resized from ${w0}x$h0 to ${w}x$h"
[ "$w" -gt "$w0" ] && [ "$h" -eq "$h0" ] && [ "$x" -eq "$x0" ] || fail "the east edge did not widen the window"
grep -q '^TEST-REPORT resize err' "$out" && fail "start_resize_dragging failed: $(grep 'resize err' "$out")"

# Close ends the application normally.
click 450 125
code=0
timeout 30 tail --pid="$app_pid" -f /dev/null || fail "close did not end the application"
wait "$app_pid" || code=$?
[ "$code" -eq 0 ] || fail "application exited with $code after close"
echo "chrome: 1 passed, 0 failed"
