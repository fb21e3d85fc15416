#!/usr/bin/env bash
# A folder dragged onto the main window can be written by the page: folders made, files
# written, appended, cut, renamed, copied and removed inside it, and then listed and read. Every write aimed out of it (by
# "..", an outside path, a linked folder, a link to an outside file, a relative path, a
# neighbour with the same start) is refused and nothing outside changes.
. "$(dirname "$0")/lib.sh"
export QUELLMOTH_TEST_WEBUI_DIR="$(cd "$(dirname "$0")" && pwd)/drop-write-fixture"
out=$QUELLMOTH_TEST_TMP/app.out
files=$QUELLMOTH_TEST_TMP/files
d=$files/drop
mkdir -p "$d" "$files/outside" "$files/drop-sibling"
printf 'secret' >"$files/outside/secret.txt"
printf 'to go' >"$d/gone.txt"
ln -s "$files/outside" "$d/escape"
ln -s "$files/outside/secret.txt" "$d/link.txt"
export QM_OUTSIDE="$files/outside"
outside_before=$(cd "$files" && find outside drop-sibling -printf '%p %y %s\n' | sort; cat outside/secret.txt)
start_wm
trap 'kill "$wm_pid" "${src_pid:-}" 2>/dev/null || true' EXIT

start_app app
wait_for "$out" '^TEST-REPORT ready$' 60
drag_onto "$d" 'Drop Write Fixture'
wait_for "$out" '^TEST-REPORT (finished|error)' 60
grep -q '^TEST-REPORT error' "$out" && fail "the fixture failed: $(grep TEST-REPORT "$out" | tail -3)"
grep -Fxq "TEST-REPORT dropped $d" "$out" || fail "the folder was not dropped: $(grep TEST-REPORT "$out" | head -3)"
# Inside: every step answered, and the folder holds what the page wrote.
bad=$(grep '^TEST-REPORT inside ' "$out" | grep -v ' ok null$' || true)
[ -z "$bad" ] || fail "writes inside the dropped folder failed: $bad"
[ "$(grep -c '^TEST-REPORT inside ' "$out")" -eq 8 ] || fail "not every write inside answered"
grep -Fxq 'TEST-REPORT read back written by the page!' "$out" || fail "read back: $(grep 'read back' "$out")"
[ "$(cat "$d/notes/kept.txt")" = 'written by the page!' ] || fail "kept.txt holds '$(cat "$d/notes/kept.txt")'"
[ "$(cat "$d/notes/day/copy.txt")" = 'written by the page!' ] || fail "the copy holds '$(cat "$d/notes/day/copy.txt")'"
[ "$(cat "$d/bytes.bin")" = '12' ] || fail "bytes.bin holds '$(cat "$d/bytes.bin")'"
[ ! -e "$d/notes/today.txt" ] && [ ! -e "$d/gone.txt" ] || fail "a renamed or removed file is still there"
for want in 'listing exists ok true' 'listing gone ok false' 'listing text ok "written by the page!"' \
    'listing lstat link true' 'listing dir bytes.bin:file escape:link link.txt:link notes:dir'; do
    grep -Fxq "TEST-REPORT $want" "$out" || fail "missing '$want': $(grep 'TEST-REPORT listing' "$out" | tr '\n' '|')"
done
# Outside: every write refused, nothing changed.
[ "$(grep -c '^TEST-REPORT outside ' "$out")" -eq 35 ] || fail "not every write outside answered"
allowed=$(grep '^TEST-REPORT outside ' "$out" | grep -v '^TEST-REPORT outside [0-9]* [a-z_]* err ' || true)
[ -z "$allowed" ] || fail "writes out of the dropped folder were allowed: $allowed"
[ -L "$d/escape" ] && [ -L "$d/link.txt" ] || fail "a link in the dropped folder was replaced"
outside_after=$(cd "$files" && find outside drop-sibling -printf '%p %y %s\n' | sort; cat outside/secret.txt)
[ "$outside_after" = "$outside_before" ] || fail "the outside changed: $outside_after"
[ ! -e "$QUELLMOTH_TEST_TMP/relative.txt" ] && [ ! -e "$HOME/relative.txt" ] || fail "a relative path was written"
stop_app
echo "drop-write: 1 passed, 0 failed"
