# The X server's damage reports for one window (the DAMAGE extension), for the benches that
# want the moment a window was drawn: the server says so as the drawing arrives, where grabbing
# the window again and again only finds it a grab or so later. Imported by window_watch.py.
import ctypes
import select
import time

from xgrab import display, x11

_xd = ctypes.cdll.LoadLibrary('libXdamage.so.1')
_xd.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int)]
_xd.XDamageCreate.restype = ctypes.c_ulong
_xd.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]
_xd.XDamageSubtract.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong]
x11.XPending.argtypes = [ctypes.c_void_p]
x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
x11.XConnectionNumber.argtypes = [ctypes.c_void_p]
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]

_REPORT_NON_EMPTY = 3  # one event each time the damage goes from empty to not empty
_NOTIFY = 0


def root_window():
    """The screen's root window: its damage is every window's drawing."""
    return x11.XDefaultRootWindow(display)


class Damage:
    """Damage of WINDOW and the windows inside it; `wait()` blocks until drawing arrives."""

    def __init__(self, window):
        base, error = ctypes.c_int(), ctypes.c_int()
        if not _xd.XDamageQueryExtension(display, ctypes.byref(base), ctypes.byref(error)):
            raise RuntimeError('the X server has no DAMAGE extension')
        self._notify = base.value + _NOTIFY
        self._damage = _xd.XDamageCreate(display, window, _REPORT_NON_EMPTY)
        self._fd = x11.XConnectionNumber(display)
        self._event = ctypes.create_string_buffer(192)  # an XEvent is 24 longs
        self.clear()

    def clear(self):
        """Forgets the drawing so far (and any report of it not read yet)."""
        _xd.XDamageSubtract(display, self._damage, 0, 0)
        x11.XFlush(display)
        while x11.XPending(display):
            x11.XNextEvent(display, self._event)

    def wait(self, timeout=None):
        """True once a damage report arrives, which it clears, so the next wait is for new
        drawing; False when TIMEOUT seconds (None: no limit) pass without one."""
        deadline = None if timeout is None else time.monotonic() + timeout
        while True:
            while x11.XPending(display):
                x11.XNextEvent(display, self._event)
                if ctypes.c_int.from_buffer(self._event).value == self._notify:
                    _xd.XDamageSubtract(display, self._damage, 0, 0)
                    x11.XFlush(display)
                    return True
            left = None if deadline is None else deadline - time.monotonic()
            if left is not None and left <= 0:
                return False
            select.select([self._fd], [], [], left)
