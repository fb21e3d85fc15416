#!/usr/bin/env bash
# The embedded web UI's drag strip under a real window manager: each double click on it toggles
# maximize exactly once, seven times in a row (a press handled twice toggled twice, which looks
# like nothing happened).
. "$(dirname "$0")/lib.sh"
out=$QUELLMOTH_TEST_TMP/app.out
start_wm
trap 'kill "$wm_pid" 2>/dev/null || true' EXIT
# No backend answers here: the window shows the sign-in dialog, under which the strip still works.
export QUELLMOTH_API_URL=http://127.0.0.1:9 QUELLMOTH_UPDATER_ENDPOINT=http://127.0.0.1:9/latest.json
start_app app --no-daemon
win=$(main_window)
read -r screen_w screen_h < <(xdotool getdisplaygeometry)
# Smaller than the screen, so that maximized and restored differ.
xdotool windowsize --sync "$win" 900 640
xdotool windowmove --sync "$win" 60 60
read -r x0 y0 w0 h0 < <(settled_geometry "$win" "")
# size_is "W H" [TENTHS]: waits (15 s by default) until the window has that size.
size_is() {
    local i x y w h
    for ((i = 0; i < ${2:-150}; i++)); do
        read -r x y w h < <(geometry "$win")
        [ "$w $h" = "$1" ] && return 0
        sleep 0.1
    done
    return 1
}
double_click() { xdotool mousemove --window "$win" 450 12 click --repeat 2 --delay 80 1; }
# Until the page has drawn its chrome a double click does nothing; the first that maximizes
# starts the count. A press handled twice never maximizes at all.
for ((i = 1; i <= 20; i++)); do
    double_click
    size_is "$screen_w $screen_h" 30 && break
    [ "$i" -lt 20 ] || fail "a double click on the strip never maximized the window"
done
# The first maximize may still be settling: the count starts from a window that holds still.
settled_geometry "$win" "" >/dev/null
size_is "$screen_w $screen_h" || fail "the first maximize did not hold"
for ((n = 1; n <= 7; n++)); do
    if ((n % 2)); then want="$w0 $h0"; else want="$screen_w $screen_h"; fi
    # A loaded machine may take a double click for two single ones: three tries. A press handled
    # twice toggles twice and never reaches the other state, however often it is tried.
    for ((try = 1; try <= 3; try++)); do
        double_click
        size_is "$want" && break
        [ "$try" -lt 3 ] || fail "double click $n left the window at $(geometry "$win"), not $want"
    done
    # A second toggle of the same double click would come right after the first.
    sleep 0.5
    size_is "$want" || fail "double click $n toggled again: $(geometry "$win")"
done
echo "strip: 1 passed, 0 failed"
