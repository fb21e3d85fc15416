#!/usr/bin/env python3
# Watches one X window for its next change of pixels, for bench/realtime_status_app.mjs: on
# each "arm" line read from stdin it grabs the window as it is and answers "armed", then grabs
# it again and again until the pixels differ and answers "changed <epoch ms> <grab ms>", where
# the second figure is the mean time of one grab (the resolution). One process and XGetImage,
# so a grab costs milliseconds rather than a program start.
#   window_watch.py WINDOW_ID
import sys
import time

from xgrab import grab as grab_window, window_size

window = int(sys.argv[1])
size = window_size(window)


def grab():
    return grab_window(window, size)


for line in sys.stdin:
    if line.strip() != 'arm':
        continue
    before = grab()
    print('armed', flush=True)
    grabs = 0
    start = time.monotonic()
    while True:
        now = grab()
        grabs += 1
        if now != before:
            break
    seen = time.time() * 1000
    print(f'changed {seen:.3f} {(time.monotonic() - start) * 1000 / grabs:.3f}', flush=True)
