#!/usr/bin/env python3
# Watches one X window for its next change of pixels, for bench/realtime_status_app.mjs: on
# each "arm" line read from stdin it grabs the window as it is and answers "armed", then waits
# until the pixels differ and answers "changed <epoch ms> <grab ms> <grabs> <first epoch ms>": the
# time of the drawing that changed them, the mean time of one grab, how many grabs it took and
# the time of the first drawing after the arm (earlier than the first figure when a drawing
# left the pixels as they were). The X server reports each drawing into the window (DAMAGE), and
# the window is grabbed after each report to see whether its pixels differ; the change is timed
# at the report, not at the grab that confirms it. WATCH=poll grabs again and again instead, so
# that the change is found up to a grab late (the bench's older way, kept to compare with).
#   window_watch.py WINDOW_ID
import os
import sys
import time

from xgrab import grab as grab_window, window_size

window = int(sys.argv[1])
size = window_size(window)
poll = os.environ.get('WATCH') == 'poll'
if not poll:
    from xdamage import Damage

    damage = Damage(window)


def grab():
    return grab_window(window, size)


for line in sys.stdin:
    if line.strip() != 'arm':
        continue
    if not poll:
        damage.clear()
    before = grab()
    print('armed', flush=True)
    grabs = 0
    spent = 0.0
    first = None
    while True:
        if not poll:
            damage.wait()
        drawn = time.time() * 1000
        first = first or drawn
        start = time.monotonic()
        now = grab()
        spent += time.monotonic() - start
        grabs += 1
        if now != before:
            break
    seen = drawn if not poll else time.time() * 1000
    print(f'changed {seen:.3f} {spent * 1000 / grabs:.3f} {grabs} {first:.3f}', flush=True)
