#!/usr/bin/env bash
# The desktop claims the "quellmoth" scheme for a run from the build tree: a stale entry of
# ours (its program gone) and another program's default are replaced at start, the entry is
# left alone on the next start and so is one of another copy that is there, and links opened with the desktop's URL opener (xdg-open, as a plain X session
# and as GNOME, through gio) reach the running instance with the token kept out of the log.
. "$(dirname "$0")/lib.sh"
export QUELLMOTH_TEST_WEBUI_DIR="$(cd "$(dirname "$0")" && pwd)/desktop-fixture"
out=$QUELLMOTH_TEST_TMP/app.out
log=$XDG_DATA_HOME/com.quellmoth.desktop/logs/quellmoth.log
apps=$XDG_DATA_HOME/applications
entry=$apps/com.quellmoth.desktop.desktop
mime=x-scheme-handler/quellmoth
exe=$(readlink -f "$QUELLMOTH_EXE")
# Never a real browser: xdg-open falls back to $BROWSER when it finds no handler.
export BROWSER=$QUELLMOTH_TEST_TMP/browser
printf '#!/bin/sh\necho "$@" >>"%s/browser.log"\nexit 1\n' "$QUELLMOTH_TEST_TMP" >"$BROWSER"
chmod +x "$BROWSER"

# What an earlier copy at another path and another program left behind.
mkdir -p "$apps" "$XDG_CONFIG_HOME"
printf '[Desktop Entry]\nType=Application\nName=Quellmoth\nExec=/opt/elsewhere/quellmoth %%u\nMimeType=%s;\n' \
    "$mime" >"$entry"
printf '[Desktop Entry]\nType=Application\nName=Other\nExec=%s %%u\nMimeType=%s;\n' "$BROWSER" "$mime" \
    >"$apps/other.desktop"
printf '[Default Applications]\n%s=other.desktop\n' "$mime" >"$XDG_CONFIG_HOME/mimeapps.list"
[ "$(xdg-mime query default $mime)" = other.desktop ] || fail "the fixture's default did not take"

start_app app
wait_for "$out" '^TEST-REPORT listening$' 60
wait_for "$log" 'Made com.quellmoth.desktop.desktop the default handler of x-scheme-handler/quellmoth$' 120
grep -q "Wrote the desktop entry $entry for $exe\$" "$log" || fail "the stale entry was not rewritten"
[ "$(xdg-mime query default $mime)" = com.quellmoth.desktop.desktop ] ||
    fail "default handler is $(xdg-mime query default $mime)"
grep -Fxq "Exec=$exe %u" "$entry" || fail "entry does not start $exe: $(grep Exec "$entry")"
desktop-file-validate "$entry" || fail "the written entry is not valid"
[ -f "$apps/mimeinfo.cache" ] || fail "update-desktop-database did not run"

for desktop in X-Generic GNOME; do
    XDG_CURRENT_DESKTOP=$desktop timeout 60 xdg-open "quellmoth://auth/login?token=T$desktop" ||
        fail "xdg-open as $desktop failed"
    wait_for "$out" "^TEST-REPORT deeplink \[\"quellmoth://auth/login\?token=T$desktop\"\]$" 30
done
grep -q 'Forwarding secondary-instance arguments: \[".*", "quellmoth://auth/login?\[masked\]"\]' "$log" ||
    fail "no masked forwarding line"
grep -q 'token=T' "$log" && fail "a token reached the log"
[ ! -e "$QUELLMOTH_TEST_TMP/browser.log" ] || fail "a browser was started: $(cat "$QUELLMOTH_TEST_TMP/browser.log")"
[ "$(windows_named 'Quellmoth')" -eq 1 ] || fail "not exactly one window"
stop_app

# A start that finds its entry in place leaves it alone (the other default makes the claim
# say when it is done).
inode=$(stat -c %i "$entry")
printf '[Default Applications]\n%s=other.desktop\n' "$mime" >"$XDG_CONFIG_HOME/mimeapps.list"
: >"$log"
start_app again
wait_for "$log" 'Made com.quellmoth.desktop.desktop the default handler' 120
stop_app
grep -q 'Wrote the desktop entry' "$log" && fail "an entry in place was written again"
[ "$(stat -c %i "$entry")" = "$inode" ] || fail "an entry in place was written again"

# An entry of another copy that is there handles the links as well (that copy hands them to the
# running application): it stays as it is, not pointed at whichever copy ran last.
mkdir -p "$QUELLMOTH_TEST_TMP/copy"
printf '#!/bin/sh\nexit 0\n' >"$QUELLMOTH_TEST_TMP/copy/quellmoth"
chmod +x "$QUELLMOTH_TEST_TMP/copy/quellmoth"
printf '[Desktop Entry]\nType=Application\nName=Quellmoth\nExec=%s %%u\nMimeType=%s;\n' \
    "$QUELLMOTH_TEST_TMP/copy/quellmoth" "$mime" >"$entry"
before=$(cat "$entry")
printf '[Default Applications]\n%s=other.desktop\n' "$mime" >"$XDG_CONFIG_HOME/mimeapps.list"
: >"$log"
start_app copy
wait_for "$log" 'Made com.quellmoth.desktop.desktop the default handler' 120
stop_app
grep -q 'Wrote the desktop entry' "$log" && fail "the other copy's entry was rewritten"
[ "$(cat "$entry")" = "$before" ] || fail "the other copy's entry changed: $(grep Exec "$entry")"

# The claim's tools wait for the start document: started beside the web view's own start they
# took the processor from it. Each run of the tools notes whether the document had loaded.
mkdir -p "$QUELLMOTH_TEST_TMP/bin"
marks=$QUELLMOTH_TEST_TMP/tool-runs
printf '#!/bin/sh\nif grep -q "^quellmoth-trace: load-finished " "%s"; then echo loaded; else echo early; fi >>"%s"\nexec %s "$@"\n' \
    "$QUELLMOTH_TEST_TMP/waiting.err" "$marks" "$(command -v xdg-mime)" >"$QUELLMOTH_TEST_TMP/bin/xdg-mime"
chmod +x "$QUELLMOTH_TEST_TMP/bin/xdg-mime"
printf '[Default Applications]\n%s=other.desktop\n' "$mime" >"$XDG_CONFIG_HOME/mimeapps.list"
: >"$log"
PATH="$QUELLMOTH_TEST_TMP/bin:$PATH" start_app waiting
wait_for "$log" 'Made com.quellmoth.desktop.desktop the default handler' 120
stop_app
grep -q . "$marks" || fail "the claim ran no xdg-mime"
grep -q early "$marks" && fail "a desktop tool ran before the start document had loaded"

# A desktop tool that fails is logged and the application runs on.
printf '#!/bin/sh\necho "no mime database" >&2\nexit 4\n' >"$QUELLMOTH_TEST_TMP/bin/xdg-mime"
chmod +x "$QUELLMOTH_TEST_TMP/bin/xdg-mime"
: >"$log"
PATH="$QUELLMOTH_TEST_TMP/bin:$PATH" start_app failing
wait_for "$QUELLMOTH_TEST_TMP/failing.out" '^TEST-REPORT listening$' 60
wait_for "$log" '\[WARN\] Could not claim the link schemes with the desktop: xdg-mime failed \(4\): no mime database$' 30
main_window >/dev/null
stop_app
echo "desktop: 1 passed, 0 failed"
