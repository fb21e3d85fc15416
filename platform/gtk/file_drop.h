#pragma once

#include <gtk/gtk.h>

#include "platform/app.h"

namespace quellmoth::platform::gtk {

// Receives drags of files from other applications over the main view. GTK hands a drag to the
// widget whose window lies under the pointer, which over the main view is the panes layer
// above it (a pane's own view takes drags over that pane), so the layer is the drop target:
// the web UI hears "window://drag-enter", "window://drag-over", "window://drag-leave" and, once per
// drop, "window://drag-drop" with the paths and the pointer's position (physical pixels in the
// view), and each dropped path joins the file-system scope. Drags of anything else, and drags
// that start inside the application, are not taken.
void install_file_drop(App &app, GtkWidget *layer);

}  // namespace quellmoth::platform::gtk
