#!/usr/bin/env python3
# Watches one X window for its next change of pixels, for bench/realtime_status_app.mjs: on
# each "arm" line read from stdin it grabs the window as it is and answers "armed", then grabs
# it again and again until the pixels differ and answers "changed <epoch ms> <grab ms>", where
# the second figure is the mean time of one grab (the resolution). One process and XGetImage,
# so a grab costs milliseconds rather than a program start.
#   window_watch.py WINDOW_ID
import ctypes
import sys
import time

x11 = ctypes.cdll.LoadLibrary('libX11.so.6')
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XGetImage.restype = ctypes.c_void_p
x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                          ctypes.c_ulong, ctypes.c_int]


class XWindowAttributes(ctypes.Structure):
    _fields_ = [('x', ctypes.c_int), ('y', ctypes.c_int), ('width', ctypes.c_int), ('height', ctypes.c_int),
                ('rest', ctypes.c_char * 256)]


class XImage(ctypes.Structure):
    _fields_ = [('width', ctypes.c_int), ('height', ctypes.c_int), ('xoffset', ctypes.c_int), ('format', ctypes.c_int),
                ('data', ctypes.c_void_p), ('byte_order', ctypes.c_int), ('bitmap_unit', ctypes.c_int),
                ('bitmap_bit_order', ctypes.c_int), ('bitmap_pad', ctypes.c_int), ('depth', ctypes.c_int),
                ('bytes_per_line', ctypes.c_int), ('bits_per_pixel', ctypes.c_int)]


x11.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(XWindowAttributes)]
libc = ctypes.CDLL(None)

display = x11.XOpenDisplay(None)
window = int(sys.argv[1])
attrs = XWindowAttributes()
x11.XGetWindowAttributes(display, window, ctypes.byref(attrs))
ALL_PLANES = ctypes.c_ulong(-1).value
Z_PIXMAP = 2


def grab():
    image = x11.XGetImage(display, window, 0, 0, attrs.width, attrs.height, ALL_PLANES, Z_PIXMAP)
    head = XImage.from_address(image)
    pixels = ctypes.string_at(head.data, head.bytes_per_line * head.height)
    libc.free(ctypes.c_void_p(head.data))
    libc.free(ctypes.c_void_p(image))
    return pixels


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
