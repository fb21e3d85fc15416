#!/usr/bin/env bash
# Only the main view's top frame with the app's own page may use the channel. Per case, one
# run: a plain frame and one sandboxed with allow-same-origin, both loading a page of the app's
# origin, an inline frame sandboxed with allow-same-origin, and the view sent to an http page.
# None may call a command or hear an event (a deep link is handed over while each is there).
. "$(dirname "$0")/lib.sh"
here=$(cd "$(dirname "$0")" && pwd)
export QUELLMOTH_TEST_WEBUI_DIR="$here/frames-fixture"
export QM_FRAME_PROBE=probe-value
log=$XDG_DATA_HOME/com.quellmoth.desktop/logs/quellmoth.log

site_log=$QUELLMOTH_TEST_TMP/site.log
python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$here/foreign-site" >"$site_log" 2>&1 &
site_pid=$!
trap 'kill "$site_pid" 2>/dev/null || true' EXIT
for ((i = 0; i < 100; i++)); do grep -q 'port [0-9]' "$site_log" 2>/dev/null && break; sleep 0.1; done
port=$(grep -Eo 'port [0-9]+' "$site_log" | head -n 1 | cut -d' ' -f2)
[ -n "$port" ] || fail "no foreign site"
export QM_FOREIGN_URL="http://127.0.0.1:$port/"

reports() { grep '^TEST-REPORT ' "$out" | tr '\n' '|'; }
for case in plain sandboxed srcdoc foreign; do
    export QM_FRAMES_CASE=$case
    [ -f "$log" ] && : >"$log"
    # One output file per run: start_app's redirection happens in the background.
    out=$QUELLMOTH_TEST_TMP/app-$case.out
    start_app "app-$case"
    wait_for "$out" '^TEST-REPORT (ready|error)' 60
    grep -Fxq 'TEST-REPORT before ok' "$out" || fail "$case: the top frame had no channel: $(reports)"
    # A frame of the app's origin closes the channel for its document; a refused navigation
    # leaves the app's page where it was, its channel open.
    after=silent
    [ "$case" = foreign ] && after=answered
    grep -Eq "^TEST-REPORT after $after qmapp://localhost/" "$out" ||
        fail "$case: wanted the channel $after and the view at home: $(reports)"
    if [ "$case" = srcdoc ]; then
        # The probe ran and could touch the top frame: what it reached was dead.
        grep -Fxq 'TEST-REPORT frame ran global,document' "$out" || fail "srcdoc: probe: $(reports)"
    fi
    if [ "$case" = foreign ]; then
        grep -Fq "quellmoth-trace: navigation-refused $QM_FOREIGN_URL" "$QUELLMOTH_TEST_TMP/app-$case.err" ||
            fail "foreign: no refused navigation"
    fi
    timeout 30 "$QUELLMOTH_EXE" "quellmoth://case/$case" >/dev/null 2>&1 || fail "$case: second launch failed"
    for ((i = 0; i < 100; i++)); do grep -q "Forwarding secondary-instance arguments" "$log" && break; sleep 0.1; done
    grep -q "Forwarding secondary-instance arguments" "$log" || fail "$case: the link was not handed over"
    sleep 1
    stop_app
    grep -q QM_FRAME_PROBE "$log" && fail "$case: a command ran for the probe"
    grep -Eq '^TEST-REPORT frame (answered|refused|reply|event)' "$out" &&
        fail "$case: the probe reached the channel: $(reports)"
    if [ "$case" = foreign ]; then
        # The app's page, still in the view, heard the link: events did flow meanwhile.
        grep -Fxq 'TEST-REPORT top event' "$out" || fail "foreign: the app's page missed the event"
    else
        grep -Fxq 'TEST-REPORT top event' "$out" && fail "$case: an event reached a shared document"
    fi
    grep -Eq 'GET /(has-global|answered|event|loaded)' "$site_log" && fail "$case: the foreign page ran in the view"
    if [ "$case" = plain ] || [ "$case" = sandboxed ]; then
        grep -q '^TEST-REPORT frame ' "$out" && fail "$case: the framed page loaded: $(reports)"
    fi
    echo "frames: $case ok"
done
echo "frames: 1 passed, 0 failed"
