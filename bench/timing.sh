# Timing helpers of the shell benches (sourced).

# Median wall time of one run of the command, in microseconds, over $runs runs.
median_us() {
    local i t0 t1
    local -a samples=()
    for ((i = 0; i < runs; i++)); do
        t0=${EPOCHREALTIME/./}
        "$@" >/dev/null
        t1=${EPOCHREALTIME/./}
        samples+=($((t1 - t0)))
    done
    printf '%s\n' "${samples[@]}" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'
}

now_us() { echo "${EPOCHREALTIME/./}"; }

# wait_line FILE PATTERN PID: until a line of FILE matches; 60 s at most.
wait_line() {
    local i
    for ((i = 0; i < 12000; i++)); do
        grep -Eq -- "$2" "$1" 2>/dev/null && return 0
        kill -0 "$3" 2>/dev/null || { echo "ended before '$2'; its last words:" >&2; tail -n 5 "$1" >&2; return 1; }
        sleep 0.005
    done
    echo "no '$2' in $1 after 60 s" >&2
    return 1
}

# bare_start URI LOG: starts the bare WebKitGTK window ($bare) on URI with its output in LOG, its
# PID in $pid, and waits for the page; the milliseconds from exec to loaded in $load_ms.
bare_start() {
    : >"$2"
    local t0
    t0=$(now_us)
    "$bare" "$1" 2>"$2" &
    pid=$!
    wait_line "$2" '^load-finished ' $pid
    load_ms=$((($(now_us) - t0) / 1000))
}

stop() {
    kill -TERM "$1"
    wait "$1" 2>/dev/null || true
}
