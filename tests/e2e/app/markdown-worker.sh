#!/usr/bin/env bash
# The chat's markdown worker in the desktop web view: WebKitGTK loads the web UI's built module
# worker from the application's own scheme, and the worker answers a long piece of hostile
# markdown with a sanitized tree (the link with a script address keeps no address, raw HTML is
# dropped), so the page never parses long streamed text itself there.
. "$(dirname "$0")/lib.sh"
dist=${QUELLMOTH_WEBUI_DIST:?the built web UI (webui/dist)}
worker=$(cd "$dist/assets" && ls markdown.worker-*.js 2>/dev/null | head -n 1)
[ -n "$worker" ] || fail "no markdown worker in $dist/assets"
fixture=$QUELLMOTH_TEST_TMP/fixture
mkdir -p "$fixture/assets"
cp "$dist/assets/$worker" "$fixture/assets/"
cp "$(dirname "$0")/markdown-worker-fixture/index.html" "$fixture/"
sed "s|WORKER_NAME|$worker|" "$(dirname "$0")/markdown-worker-fixture/fixture.js" >"$fixture/fixture.js"
export QUELLMOTH_TEST_WEBUI_DIR=$fixture
out=$QUELLMOTH_TEST_TMP/app.out

start_app app
wait_for "$out" '^TEST-REPORT (ready|error)' 120
reports() { grep '^TEST-REPORT ' "$out" | tr '\n' '|'; }
grep -q '^TEST-REPORT error' "$out" && fail "$(reports)"
grep -q "^TEST-REPORT origin qmapp://localhost worker qmapp://localhost/assets/$worker\$" "$out" || fail "not from the application's origin: $(reports)"
grep -q "quellmoth-trace: asset /assets/$worker " "$QUELLMOTH_TEST_TMP/app.err" || fail "the worker was not served by the application's scheme: $(reports)"
tree=$(grep '^TEST-REPORT tree 7 ' "$out") || fail "no tree: $(reports)"
tags=" $(sed 's/.*tags \([^ ]*\).*/\1/' <<<"$tree" | tr ',' ' ') "
for tag in a code h1 p; do
    [[ $tags == *" $tag "* ]] || fail "no <$tag> in the tree: $tree"
done
for tag in script img; do
    [[ $tags != *" $tag "* ]] || fail "raw HTML kept: $tree"
done
[[ $tree == *" hrefs https://example.com/a,-" ]] || fail "links not as sanitized: $tree"
grep -q '^TEST-REPORT page untouched true$' "$out" || fail "$(reports)"
grep '^TEST-REPORT ' "$out"
stop_app
