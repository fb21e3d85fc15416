#!/usr/bin/env bash
# An installation made with `cmake --install` (to a prefix with a blank in its path) runs on
# its own: the executable finds its library and resources beside it and shows the embedded
# web UI; outside the desktop's data folders it claims the scheme with an entry of its own,
# through which the desktop's URL opener reaches it; on the data folders its installed entry
# is used and no entry of its own is written.
. "$(dirname "$0")/lib.sh"
prefix="$QUELLMOTH_TEST_TMP/opt dir/quellmoth"
cmake --install "$QUELLMOTH_BUILD_DIR" --prefix "$prefix" >"$QUELLMOTH_TEST_TMP/install.log" ||
    fail "cmake --install failed: $(tail -n 5 "$QUELLMOTH_TEST_TMP/install.log")"
installed=$prefix/share/applications/com.quellmoth.desktop.desktop
exe=$prefix/lib/quellmoth/quellmoth
[ "$(readlink -f "$prefix/bin/quellmoth")" = "$exe" ] || fail "bin/quellmoth does not lead to $exe"
for f in "$prefix/lib/quellmoth/libquellmoth-app.so" "$prefix/lib/quellmoth/resources/busybox" \
    "$prefix/share/icons/hicolor/scalable/apps/com.quellmoth.desktop.svg" \
    "$prefix/share/icons/hicolor/48x48/apps/com.quellmoth.desktop.png"; do
    [ -s "$f" ] || fail "not installed: $f"
done
desktop-file-validate "$installed" || fail "the installed entry is not valid"
grep -Fxq "Exec=\"$prefix/bin/quellmoth\" %u" "$installed" || fail "installed $(grep Exec "$installed")"
grep -Fxq 'MimeType=x-scheme-handler/quellmoth;' "$installed" || fail "the installed entry claims no scheme"

log=$XDG_DATA_HOME/com.quellmoth.desktop/logs/quellmoth.log
user_entry=$XDG_DATA_HOME/applications/com.quellmoth.desktop.desktop
export BROWSER=false
cd "$QUELLMOTH_TEST_TMP"
QUELLMOTH_EXE=$prefix/bin/quellmoth start_app app
wait_for "$QUELLMOTH_TEST_TMP/app.err" '^quellmoth-trace: load-finished qmapp://localhost/index.html$' 60
grep -Eq '^quellmoth-trace: asset /assets/[^ ]+\.js -> ' "$QUELLMOTH_TEST_TMP/app.err" ||
    fail "no script of the embedded web UI"
[ -x "$HOME/.quellmoth/shell/sh" ] || fail "the shell was not provisioned from resources/"
wait_for "$log" "Wrote the desktop entry $user_entry for $exe\$" 30
[ "$(xdg-mime query default x-scheme-handler/quellmoth)" = com.quellmoth.desktop.desktop ] ||
    fail "default handler is $(xdg-mime query default x-scheme-handler/quellmoth)"
desktop-file-validate "$user_entry" || fail "the user-level entry is not valid"
XDG_CURRENT_DESKTOP=GNOME timeout 60 xdg-open 'quellmoth://auth/login?token=Tinstalled' ||
    fail "xdg-open failed"
wait_for "$log" 'Forwarding secondary-instance arguments: \[".*", "quellmoth://auth/login\?\[masked\]"\]' 30
grep -q Tinstalled "$log" && fail "the token reached the log"
stop_app

# On the desktop's data folders the installed entry is the desktop's; the other program's
# default makes the claim say when it is done.
rm -f "$user_entry"
: >"$log"
printf '[Desktop Entry]\nType=Application\nName=Other\nExec=false %%u\nMimeType=x-scheme-handler/quellmoth;\n' \
    >"$XDG_DATA_HOME/applications/other.desktop"
printf '[Default Applications]\nx-scheme-handler/quellmoth=other.desktop\n' >"$XDG_CONFIG_HOME/mimeapps.list"
XDG_DATA_DIRS="$prefix/share:/usr/share" QUELLMOTH_EXE=$prefix/bin/quellmoth start_app again
wait_for "$log" 'Made com.quellmoth.desktop.desktop the default handler' 120
stop_app
[ ! -e "$user_entry" ] || fail "an entry of its own shadows the installed one"
echo "install: 1 passed, 0 failed"
