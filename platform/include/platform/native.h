#pragma once

// Toolkit handles of the main window, for code that places its own widgets over the main web
// view (the native browser panes). Only the GTK implementation fills them in; it is the only
// code that may include GTK and WebKit headers to use them.
typedef struct _GtkWindow GtkWindow;
typedef struct _GtkOverlay GtkOverlay;
typedef struct _GtkFixed GtkFixed;
typedef struct _WebKitWebView WebKitWebView;

namespace quellmoth::platform {

struct NativeMainWindow {
    GtkWindow *window = nullptr;
    GtkOverlay *overlay = nullptr;      // holds the main web view and, above it, `panes`
    GtkFixed *panes = nullptr;          // pass-through layer for child views, in logical pixels
    WebKitWebView *web_view = nullptr;  // the main web view
};

}  // namespace quellmoth::platform
