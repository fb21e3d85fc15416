#!/usr/bin/env bash
# Only the main view's top document may use the channel, and no document of the app's origin
# ever loads in a subframe. Case "frames": frames of the app's origin by address (plain and
# sandboxed with allow-same-origin), inline ones that would inherit it (srcdoc with
# allow-same-origin, srcdoc without a sandbox), blob: and data: frames, and object/embed inside
# a shadow root; beside them a cross-origin preview sandboxed as the web UI's, and an opaque
# snippet-like frame. None of the app-origin ones may run, the preview and the snippet load,
# and the channel stays open: calls answer, a deep link is heard, the window's Minimize and
# Maximize work. Case "foreign": the view sent to an http page is refused and its channel
# stays open, and the address goes to the desktop's browser.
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
polls=$(tenths 10)
for ((i = 0; i < polls; i++)); do grep -q 'port [0-9]' "$site_log" 2>/dev/null && break; sleep 0.1; done
port=$(grep -Eo 'port [0-9]+' "$site_log" | head -n 1 | cut -d' ' -f2)
[ -n "$port" ] || fail "no foreign site"
export QM_FOREIGN_URL="http://127.0.0.1:$port/"

# The desktop's browser for web addresses, of the test's own: it notes what it was given.
opened=$QUELLMOTH_TEST_TMP/opened.log
mkdir -p "$XDG_DATA_HOME/applications" "$XDG_CONFIG_HOME"
printf '#!/bin/sh\necho "$1" >>"%s"\n' "$opened" >"$QUELLMOTH_TEST_TMP/browser"
chmod +x "$QUELLMOTH_TEST_TMP/browser"
printf '[Desktop Entry]\nType=Application\nName=Browser\nExec=%s %%u\nMimeType=x-scheme-handler/http;\n' \
    "$QUELLMOTH_TEST_TMP/browser" >"$XDG_DATA_HOME/applications/test-browser.desktop"
printf '[Default Applications]\nx-scheme-handler/http=test-browser.desktop\n' >"$XDG_CONFIG_HOME/mimeapps.list"

# hand_link: a second launch with a link, handed over to the running instance, whose page
# reports it.
hand_link() {
    timeout 60 "$QUELLMOTH_EXE" "quellmoth://case/$case" >/dev/null 2>&1 || fail "$case: second launch failed"
    wait_for "$log" "Forwarding secondary-instance arguments" 60
    wait_for "$out" '^TEST-REPORT top event$' 60
}
reports() { grep '^TEST-REPORT ' "$out" | tr '\n' '|'; }
expect() { grep -Fxq -- "TEST-REPORT $1" "$out" || fail "$case: missing report '$1': $(reports)"; }
for case in frames foreign; do
    export QM_FRAMES_CASE=$case
    [ -f "$log" ] && : >"$log"
    # One output file per run: start_app's redirection happens in the background.
    out=$QUELLMOTH_TEST_TMP/app-$case.out
    start_app "app-$case"
    if [ "$case" = foreign ]; then
        wait_for "$QUELLMOTH_TEST_TMP/app-$case.err" "^quellmoth-trace: navigation-refused $QM_FOREIGN_URL\$" 90
        wait_for "$opened" "^$QM_FOREIGN_URL\$" 60
        hand_link
    fi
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
        hand_link
    fi
    stop_app
    grep -q QM_FRAME_PROBE "$log" && fail "$case: a command ran for a probe"
    grep -Eq '^TEST-REPORT frame [a-z]+ (answered|refused|reply|event)' "$out" &&
        fail "$case: a probe reached the channel: $(reports)"
    grep -Eq 'GET /(has-global|answered|event|loaded|frame-has-global|frame-answered)' "$site_log" &&
        fail "$case: a foreign page reached the channel or ran in the view"
    echo "frames: $case ok"
done
echo "frames: 1 passed, 0 failed"
