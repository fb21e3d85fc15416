#!/usr/bin/env bash
# The desktop application beside a bare WebKitGTK window (bench/bare_webkit.c) loading a local
# page, runs alternating on one display; run by bench/startup.sh under tests/e2e/with-display.
# Per run: exec to the start document loaded; for the application also exec to the sign-in
# screen on the window (bench/signin_watch.py matches the pixels against the settled screen of a
# first, uncounted run), and exec to the stand-in's answer to the session request
# (bench/signin_probe.mjs), which the page may ask for before it can draw anything; and one
# second after the screen, the RSS and PSS summed over the process and its descendants (the web
# and network processes). The bare page runs no script; the same window on the same page with a
# trivial one (bench/trivial_script.js) is a second reference for the memory: what running any
# script costs. Prints medians side by side as ratios.
# Usage: bench/startup_window.sh EXE BARE RUNS
set -euo pipefail
cd "$(dirname "$0")/.."
exe=$1 bare=$2 runs=$3
tmp=$QUELLMOTH_TEST_TMP
page="file://$PWD/bench/bare_page.html"
script_page="file://$tmp/script_page.html"
sed "s#</body>#<script src=\"file://$PWD/bench/trivial_script.js\"></script></body>#" bench/bare_page.html >"$tmp/script_page.html"

node bench/signin_probe.mjs >"$tmp/probe.out" &
probe=$!
trap 'kill -TERM $probe 2>/dev/null || true' EXIT
for ((i = 0; i < 200; i++)); do
    [ -s "$tmp/probe.out" ] && break
    sleep 0.05
done
port=$(awk '$1 == "port" {print $2}' "$tmp/probe.out")
[ -n "$port" ] || { echo "the stand-in did not start" >&2; exit 1; }

. bench/timing.sh

# memory PID: "RSS PSS" in KiB over PID and its descendants.
memory() {
    local -a tree=("$1")
    local i=0 p
    while ((i < ${#tree[@]})); do
        for p in $(ps -o pid= --ppid "${tree[i]}" 2>/dev/null); do tree+=("$p"); done
        i=$((i + 1))
    done
    for p in "${tree[@]}"; do cat "/proc/$p/smaps_rollup" 2>/dev/null || true; done |
        awk '$1 == "Rss:" {r += $2} $1 == "Pss:" {p += $2} END {print r, p}'
}

# The application's library as a fresh link leaves it in the page cache showed 2.4 MiB more RSS
# (its read-only data) than the same file once written out and read back: written out and
# dropped from the cache first, every build is measured alike.
lib="$(dirname "$exe")/libquellmoth-app.so"
sync "$lib" 2>/dev/null || true
dd if="$lib" iflag=nocache count=0 status=none 2>/dev/null || true

# answered_after N: waits for the stand-in's answer number N+1 to the session request; prints
# its time (epoch microseconds).
answered_after() {
    local i t
    for ((i = 0; i < 12000; i++)); do
        [ "$(grep -c '^session-answered ' "$tmp/probe.out" || true)" -gt "$1" ] && break
        sleep 0.005
    done
    t=$(grep '^session-answered ' "$tmp/probe.out" | sed -n "$(($1 + 1))p" | awk '{print $2}')
    [ -n "$t" ] || { echo "no session request from the sign-in screen" >&2; return 1; }
    echo "$t"
}

start_app() {
    rm -rf "$XDG_RUNTIME_DIR/com.quellmoth.desktop"
    : >"$tmp/app.err"
    QUELLMOTH_TEST_TRACE=1 QUELLMOTH_API_URL="http://127.0.0.1:$port" "$exe" 2>"$tmp/app.err" &
    pid=$!
}

# The settled sign-in screen, the picture the counted runs wait for.
answered=$(grep -c '^session-answered ' "$tmp/probe.out" || true)
start_app
answered_after "$answered" >/dev/null
sleep 3
python3 bench/signin_watch.py reference "$tmp/signin.ref"
stop $pid

: >"$tmp/bare.txt"
: >"$tmp/script.txt"
: >"$tmp/app.txt"
for ((run = 0; run < runs; run++)); do
    bare_start "$page" "$tmp/bare.err"
    sleep 1
    echo "$load_ms $(memory $pid)" >>"$tmp/bare.txt"
    stop $pid

    bare_start "$script_page" "$tmp/bare.err"
    sleep 1
    echo "$(memory $pid)" >>"$tmp/script.txt"
    stop $pid

    answered=$(grep -c '^session-answered ' "$tmp/probe.out" || true)
    python3 bench/signin_watch.py wait "$tmp/signin.ref" >"$tmp/drawn.out" &
    watch=$!
    # The watcher's own start is over before the application's begins.
    wait_line "$tmp/drawn.out" '^watching$' $watch
    t0=$(now_us)
    start_app
    wait_line "$tmp/app.err" '^quellmoth-trace: load-finished ' $pid
    t1=$(now_us)
    t2=$(answered_after "$answered")
    wait $watch || { echo "the sign-in screen was not seen" >&2; exit 1; }
    read -r _ t3 grab_ms < <(grep '^drawn ' "$tmp/drawn.out")
    sleep 1
    echo "$(((t1 - t0) / 1000)) $(((t2 - t0) / 1000)) $(memory $pid) $(((t3 - t0) / 1000)) $grab_ms" >>"$tmp/app.txt"
    stop $pid
done

median() { sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
col() { awk -v c="$2" '{print $c}' "$1" | median; }
bare_doc=$(col "$tmp/bare.txt" 1) bare_rss=$(col "$tmp/bare.txt" 2) bare_pss=$(col "$tmp/bare.txt" 3)
app_doc=$(col "$tmp/app.txt" 1) app_signin=$(col "$tmp/app.txt" 2)
script_pss=$(col "$tmp/script.txt" 2)
app_rss=$(col "$tmp/app.txt" 3) app_pss=$(col "$tmp/app.txt" 4)
app_drawn=$(col "$tmp/app.txt" 5) grab_ms=$(col "$tmp/app.txt" 6)
awk -v n="$runs" -v bd="$bare_doc" -v br="$bare_rss" -v bp="$bare_pss" -v ad="$app_doc" \
    -v as="$app_signin" -v ar="$app_rss" -v ap="$app_pss" -v aw="$app_drawn" -v g="$grab_ms" -v sp="$script_pss" 'BEGIN {
    printf "window start-up, medians of %d alternating runs (application / bare WebKitGTK page):\n", n
    printf "  exec to start document loaded: %d / %d ms, ratio %.2f (target <= 1.10)\n", ad, bd, ad / bd
    printf "  exec to sign-in screen drawn: %d ms / bare page loaded %d ms, ratio %.2f (target <= 1.20; one grab %.1f ms)\n", aw, bd, aw / bd, g
    printf "  exec to the session request answered: %d ms / bare page loaded %d ms, ratio %.2f\n", as, bd, as / bd
    printf "  RSS of all processes after load: %.0f / %.0f MiB, ratio %.2f (target <= 1.20)\n", ar / 1024, br / 1024, ar / br
    printf "  PSS of all processes after load: %.0f / %.0f MiB, ratio %.2f (target <= 1.20)\n", ap / 1024, bp / 1024, ap / bp
    printf "  PSS of all processes after load, against the bare window on a page that runs a script: %.0f / %.0f MiB, ratio %.2f\n", ap / 1024, sp / 1024, ap / sp
}'
