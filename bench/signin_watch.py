#!/usr/bin/env python3
# The moment the application's window shows the sign-in screen, for bench/startup_window.sh: the
# page offers no hook into its DOM, so the screen is recognised by its pixels.
#   signin_watch.py reference FILE   grabs the window as it stands (the settled sign-in screen)
#                                    into FILE
#   signin_watch.py wait FILE        waits until the window shows FILE's picture, and prints
#                                    "watching" once it is ready, then "drawn <epoch us>
#                                    <grab ms>", the second figure the mean time of one grab
# While waiting it takes no turn of its own beside the starting application: it sleeps until
# the X server reports drawing on the screen (DAMAGE on the root window, which covers every
# window on it), and only then looks for the window and grabs it; the screen is timed at that
# report. Only the middle of the window is compared, where the dialog sits, so a grab is short.
# "Shows" allows a sliver of differing pixels (below NEAR of the bits of every STRIDE-th byte, so
# a grab is compared in well under a millisecond), so a blinking text caret does not hide the
# screen; the skeleton before it differs by far more.
import subprocess
import sys
import time

from xdamage import Damage, root_window
from xgrab import grab, window_size

NEAR = 0.002
STRIDE = 61  # prime: the samples walk through every byte of a pixel and every column
TITLE = '(^| - )Quellmoth$'


def find_window(deadline, once=False):
    while time.monotonic() < deadline:
        try:
            out = subprocess.run(['xdotool', 'search', '--onlyvisible', '--name', TITLE], capture_output=True,
                                 text=True, timeout=5).stdout.split()
        except subprocess.TimeoutExpired:
            out = []
        if out:
            return int(out[0])
        if once:
            return None
        time.sleep(0.005)
    sys.exit('signin_watch: no window')


def middle(size):
    return size[0] // 2, size[1] // 2


def differing_bits(a, b):
    return (int.from_bytes(a[::STRIDE], 'little') ^ int.from_bytes(b[::STRIDE], 'little')).bit_count()


def main():
    mode, file = sys.argv[1], sys.argv[2]
    deadline = time.monotonic() + 60
    if mode == 'reference':
        window = find_window(deadline)
        size = window_size(window)
        pixels = grab(window, middle(size), (size[0] // 4, size[1] // 4))
        if pixels is None:
            sys.exit('signin_watch: the window could not be grabbed')
        with open(file, 'wb') as out:
            out.write(f'{size[0]} {size[1]}\n'.encode() + pixels)
        return
    with open(file, 'rb') as f:
        head, reference = f.read().split(b'\n', 1)
    size = tuple(int(v) for v in head.split())
    at = (size[0] // 4, size[1] // 4)
    limit = len(reference[::STRIDE]) * 8 * NEAR
    damage = Damage(root_window())
    print('watching', flush=True)
    window = None
    grabs = 0
    spent = 0.0
    while time.monotonic() < deadline:
        if not damage.wait(deadline - time.monotonic()):
            break
        drawn = time.time()
        if window is None:
            window = find_window(deadline, once=True)
            if window is None:
                continue
        start = time.monotonic()
        # The window may be mapped at another size first; only the settled size can match.
        pixels = grab(window, middle(size), at) if window_size(window) == size else None
        spent += time.monotonic() - start
        grabs += 1
        if pixels is not None and len(pixels) == len(reference) and differing_bits(pixels, reference) < limit:
            print(f'drawn {round(drawn * 1e6)} {spent * 1000 / grabs:.3f}', flush=True)
            return
    sys.exit('signin_watch: the sign-in screen was not drawn within 60 s')


main()
