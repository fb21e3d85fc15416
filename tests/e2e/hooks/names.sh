#!/bin/sh
# Whether the test hooks are in the built programs. A hook reads its variable by name, so a
# program that does not hold the name cannot have the hook. $1 is "present" (every name is in
# one of the files) or "absent" (none is in any); the rest are the programs. Each file must hold
# a text every build has, so that a wrong or empty file cannot pass.
set -u
want=$1
shift
for f in "$@"; do
    grep -qaF 'bridge' "$f" || { echo "FAIL: $f is not one of the programs"; exit 1; }
done
status=0
for name in QUELLMOTH_TEST_WEBUI_DIR QUELLMOTH_TEST_TRACE QUELLMOTH_BENCH_IPC \
    QUELLMOTH_SPEECH_TEST_WAV BRIDGE_TEST_BACKOFF_SCALE QUELLMOTH_UPDATE_URL \
    QUELLMOTH_UPDATE_PUBKEY QUELLMOTH_TEST_DIALOG_WINDOW_S QUELLMOTH_TEST_START_HOLD_MS; do
    found=
    for f in "$@"; do
        if grep -qaF "$name" "$f"; then found=$f; fi
    done
    if [ "$want" = absent ] && [ -n "$found" ]; then
        echo "FAIL: $found reads $name"
        status=1
    elif [ "$want" = present ] && [ -z "$found" ]; then
        echo "FAIL: no program reads $name"
        status=1
    fi
done
[ "$status" = 0 ] && echo "ok: the test hooks are $want"
exit "$status"
