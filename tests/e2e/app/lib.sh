# Helpers of the application's GUI tests; sourced by each test script, which runs under
# tests/e2e/with-display (its own Xvfb, HOME and XDG folders).
set -euo pipefail

# How many times slower than a quiet machine this one runs the tests (QUELLMOTH_TEST_SLOWDOWN,
# which scripts/test measures; 1 to 3): every bounded wait below is multiplied by it.
# tenths SECONDS: the number of 0.1 s polls in a wait of SECONDS on this machine.
tenths() {
    awk -v s="$1" -v f="${QUELLMOTH_TEST_SLOWDOWN:-1}" \
        'BEGIN { if (!(f >= 1)) f = 1; if (f > 3) f = 3; printf "%d", s * 10 * f }'
}

fail() {
    echo "FAIL: $*" >&2
    for f in "$QUELLMOTH_TEST_TMP"/app*.err; do
        [ -f "$f" ] && { echo "--- $f" >&2; tail -n 40 "$f" >&2; }
    done
    local log=${XDG_DATA_HOME:-}/com.quellmoth.desktop/logs/quellmoth.log
    [ -f "$log" ] && { echo "--- $log" >&2; tail -n 20 "$log" >&2; }
    exit 1
}

# start_app NAME ARGS...: starts the application with tracing on; its pid in $app_pid, its
# standard output in $QUELLMOTH_TEST_TMP/NAME.out, standard error in NAME.err.
start_app() {
    local name=$1
    shift
    QUELLMOTH_TEST_TRACE=1 "$QUELLMOTH_EXE" "$@" >"$QUELLMOTH_TEST_TMP/$name.out" \
        2>"$QUELLMOTH_TEST_TMP/$name.err" &
    app_pid=$!
}

# wait_for FILE PATTERN [SECONDS]: waits until a line of FILE matches the extended regex.
wait_for() {
    local file=$1 pattern=$2 limit=${3:-30} i polls
    polls=$(tenths "$limit")
    for ((i = 0; i < polls; i++)); do
        grep -Eq -- "$pattern" "$file" 2>/dev/null && return 0
        kill -0 "$app_pid" 2>/dev/null || { sleep 0.2; grep -Eq -- "$pattern" "$file" && return 0; fail "application ended before '$pattern' in $file"; }
        sleep 0.1
    done
    fail "no '$pattern' in $file after ${limit}s"
}

# window_named TITLE: the id of the first visible window titled exactly TITLE (30 s at most).
window_named() {
    local i id polls
    polls=$(tenths 30)
    for ((i = 0; i < polls; i++)); do
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 || true)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    fail "no visible window named '$1'"
}

# windows_named NAME: how many visible windows are named exactly NAME. xdotool gives up the whole
# search with an X error when a window goes away while it walks the tree (a handed-over second
# launch's, say), so such a search is made again.
windows_named() {
    local i out
    for ((i = 0; i < 10; i++)); do
        out=$(xdotool search --onlyvisible --name "^$1\$" 2>"$QUELLMOTH_TEST_TMP/xdotool.err" || true)
        if ! grep -q 'X Error' "$QUELLMOTH_TEST_TMP/xdotool.err"; then
            printf '%s' "$out" | grep -c . || true
            return 0
        fi
        sleep 0.1
    done
    fail "xdotool could not search the windows: $(cat "$QUELLMOTH_TEST_TMP/xdotool.err")"
}

# The main window's id (the first mapped window named Quellmoth).
main_window() {
    window_named Quellmoth
}

# wait_file FILE PATTERN [SECONDS]: waits until a line of FILE (a helper's output) matches.
wait_file() {
    local i polls
    polls=$(tenths "${3:-30}")
    for ((i = 0; i < polls; i++)); do
        grep -Eq -- "$2" "$1" 2>/dev/null && return 0
        sleep 0.1
    done
    fail "no '$2' in $1: $(cat "$1" 2>/dev/null)"
}

# settled_geometry ID "X Y W H": the window's geometry once it differs from the one given and
# has held still for a moment (the window manager ends a drag after the button is up); the
# given one after 10 s.
settled_geometry() {
    local i now last="" polls
    polls=$(tenths 10)
    for ((i = 0; i < polls; i++)); do
        now=$(geometry "$1")
        if [ "$now" != "$2" ] && [ "$now" = "$last" ]; then break; fi
        last=$now
        sleep 0.1
    done
    geometry "$1"
}

# geometry ID: prints "X Y W H".
geometry() {
    xdotool getwindowgeometry --shell "$1" | awk -F= '{v[$1]=$2} END {print v["X"], v["Y"], v["WIDTH"], v["HEIGHT"]}'
}

# stop_app: asks the application to end (as a session logout would) and waits for it.
stop_app() {
    kill -TERM "$app_pid"
    local code=0
    wait "$app_pid" || code=$?
    [ "$code" -eq 0 ] || fail "application exited with $code"
}

# start_wm: runs openbox on this display (Xvfb has no window manager, so nothing would
# minimize, maximize, move or resize) and waits until it manages the screen. A loaded machine
# (sanitizer builds beside other suites) can take many seconds, so the bound is a minute.
# openbox now and then fails to open the display when another client connects at the same
# moment (the poll here), so an openbox that ended is started again, three times at most, and
# the last one's log is the failure.
start_wm() {
    local start i polls
    polls=$(tenths 60)
    for ((start = 1; start <= 3; start++)); do
        openbox --sm-disable >"$QUELLMOTH_TEST_TMP/openbox.log" 2>&1 &
        wm_pid=$!
        for ((i = 0; i < polls; i++)); do
            xdotool get_num_desktops >/dev/null 2>&1 && return 0
            kill -0 "$wm_pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -0 "$wm_pid" 2>/dev/null && fail "openbox did not start: $(cat "$QUELLMOTH_TEST_TMP/openbox.log")"
        wait "$wm_pid" 2>/dev/null || true
    done
    fail "openbox ended 3 times: $(cat "$QUELLMOTH_TEST_TMP/openbox.log")"
}

# drag_onto PATH TITLE: drags PATH from another application's window (the desktop peer's) onto
# the middle of the window titled TITLE and lets go there, as a user would. The peer's pid is
# left in src_pid (it ends by itself after the drop).
drag_onto() {
    "$QM_DESKTOP_PEER" drag "$1" >"$QUELLMOTH_TEST_TMP/source.out" 2>&1 &
    src_pid=$!
    wait_file "$QUELLMOTH_TEST_TMP/source.out" 'drag-source ready'
    local src app sx sy sw sh ax ay aw ah tx ty step
    src=$(window_named 'Drag Source')
    sleep 0.3
    read -r sx sy sw sh < <(geometry "$src")
    app=$(window_named "$2")
    read -r ax ay aw ah < <(geometry "$app")
    # Press on the source, move past the drag threshold, then over the window, and let go.
    xdotool mousemove $((sx + sw / 2)) $((sy + sh / 2)) mousedown 1
    for step in 1 2 3 4 5; do xdotool mousemove_relative -- 4 4; sleep 0.05; done
    tx=$((ax + aw / 2)) ty=$((ay + ah / 2))
    for step in 1 2 3 4 5 6 7 8 9 10; do
        xdotool mousemove $((sx + sw / 2 + (tx - sx - sw / 2) * step / 10)) $((sy + sh / 2 + (ty - sy - sh / 2) * step / 10))
        sleep 0.05
    done
    xdotool mousemove_relative -- 3 3
    sleep 0.2
    xdotool mouseup 1
}
