#!/usr/bin/env bash
# Only the main view's top document may use the channel, and no document of the app's origin
# ever loads in a subframe. Case "frames": frames of the app's origin by address (plain and
# sandboxed with allow-same-origin), inline ones that would inherit it (srcdoc with
# allow-same-origin, srcdoc without a sandbox), blob: and data: frames, and object/embed inside
# a shadow root; beside them a cross-origin preview sandboxed as the web UI's, and an opaque
# snippet-like frame. None of the app-origin ones may run, the preview and the snippet load,
# and the channel stays open: calls answer, a deep link is heard, the window's Minimize and
# Maximize work. Case "foreign": the view sent to an http page is refused and its channel
# stays open.
. "$(dirname "$0")/lib.sh"
here=$(cd "$(dirname "$0")" && pwd)
export QUELLMOTH_TEST_WEBUI_DIR="$here/frames-fixture"
export QM_FRAME_PROBE=probe-value
log=$XDG_DATA_HOME/com.quellmoth.desktop/logs/quellmoth.log

site_log=$QUELLMOTH_TEST_TMP/site.log
python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$here/foreign-site" >"$site_log" 2>&1 &
site_pid=$!
start_wm
trap 'kill "$site_pid" "$wm_pid" 2>/dev/null || true' EXIT
for ((i = 0; i < 100; i++)); do grep -q 'port [0-9]' "$site_log" 2>/dev/null && break; sleep 0.1; done
port=$(grep -Eo 'port [0-9]+' "$site_log" | head -n 1 | cut -d' ' -f2)
[ -n "$port" ] || fail "no foreign site"
export QM_FOREIGN_URL="http://127.0.0.1:$port/"

reports() { grep '^TEST-REPORT ' "$out" | tr '\n' '|'; }
expect() { grep -Fxq -- "TEST-REPORT $1" "$out" || fail "$case: missing report '$1': $(reports)"; }
for case in frames foreign; do
    export QM_FRAMES_CASE=$case
    [ -f "$log" ] && : >"$log"
    # One output file per run: start_app's redirection happens in the background.
    out=$QUELLMOTH_TEST_TMP/app-$case.out
    start_app "app-$case"
    wait_for "$out" '^TEST-REPORT (ready|error)' 90
    expect 'before ok'
    grep -Eq "^TEST-REPORT after answered qmapp://localhost/" "$out" ||
        fail "$case: wanted the channel open and the view at home: $(reports)"
    if [ "$case" = frames ]; then
        # The snippet-like frame ran and reached nothing; no frame of the app's origin ran.
        expect 'frame opaque ran '
        grep '^TEST-REPORT frame ' "$out" | grep -v '^TEST-REPORT frame opaque ' &&
            fail "frames: a frame of the app's origin ran: $(reports)"
        # Inline frames that would have had the app's origin are gone; the rest stayed empty.
        expect 'frames left plain,sandboxed,blob,data,opaque,preview'
        grep -q 'GET /frame-loaded' "$site_log" || fail "frames: the preview did not load"
        grep -q 'GET /frame-blocked' "$site_log" || fail "frames: the preview reached the top frame"
        # The window's buttons work beside the frames.
        win=$(window_named 'Frames Fixture')
        xdotool mousemove --window "$win" 150 125 click 1
        wait_for "$out" '^TEST-REPORT visibility hidden$' 20
        wait_for "$out" '^TEST-REPORT visibility visible$' 20
        win=$(window_named 'Frames Fixture')
        xdotool mousemove --window "$win" 300 125 click 1
        wait_for "$out" '^TEST-REPORT maximized true$' 20
    else
        grep -Fq "quellmoth-trace: navigation-refused $QM_FOREIGN_URL" "$QUELLMOTH_TEST_TMP/app-$case.err" ||
            fail "foreign: no refused navigation"
    fi
    timeout 30 "$QUELLMOTH_EXE" "quellmoth://case/$case" >/dev/null 2>&1 || fail "$case: second launch failed"
    for ((i = 0; i < 100; i++)); do grep -q "Forwarding secondary-instance arguments" "$log" && break; sleep 0.1; done
    grep -q "Forwarding secondary-instance arguments" "$log" || fail "$case: the link was not handed over"
    wait_for "$out" '^TEST-REPORT top event$' 20
    stop_app
    grep -q QM_FRAME_PROBE "$log" && fail "$case: a command ran for a probe"
    grep -Eq '^TEST-REPORT frame [a-z]+ (answered|refused|reply|event)' "$out" &&
        fail "$case: a probe reached the channel: $(reports)"
    grep -Eq 'GET /(has-global|answered|event|loaded|frame-has-global|frame-answered)' "$site_log" &&
        fail "$case: a foreign page reached the channel or ran in the view"
    echo "frames: $case ok"
done
echo "frames: 1 passed, 0 failed"
