# One X connection and XGetImage for the benches that watch a window's pixels: a grab costs
# milliseconds rather than a program start. Imported by window_watch.py and signin_watch.py.
import ctypes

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
ALL_PLANES = ctypes.c_ulong(-1).value
Z_PIXMAP = 2

# A window that is not mapped yet, or went, fails its grab instead of ending the program.
_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda _d, _e: 0)
x11.XSetErrorHandler(_ERROR_HANDLER)
display = x11.XOpenDisplay(None)


def window_size(window):
    attrs = XWindowAttributes()
    x11.XGetWindowAttributes(display, window, ctypes.byref(attrs))
    return attrs.width, attrs.height


def grab(window, size, at=(0, 0)):
    """The window's pixels in the rectangle of SIZE (width, height) at AT (x, y); None when the
    grab fails (the window is not mapped yet, or smaller)."""
    image = x11.XGetImage(display, window, at[0], at[1], size[0], size[1], ALL_PLANES, Z_PIXMAP)
    if not image:
        return None
    head = XImage.from_address(image)
    pixels = ctypes.string_at(head.data, head.bytes_per_line * head.height)
    libc.free(ctypes.c_void_p(head.data))
    libc.free(ctypes.c_void_p(image))
    return pixels
