// The clipboard's text and image. The page reaches the clipboard only through these commands
// (the web view's own clipboard access stays off, so framed content never touches it). Reads
// are requested asynchronously: the answer comes through the event loop, never from a nested
// main loop that would run other work inside a command.
#include <glib.h>
#include <gtk/gtk.h>

#include "platform/plugins/builtin.h"
#include "platform/resources.h"

namespace quellmoth::platform::plugins {
namespace {

struct Request {
    App *app;
    Responder responder;
};

GtkClipboard *clipboard() {
    return gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
}

std::shared_ptr<RgbaImage> to_rgba(GdkPixbuf *pixbuf) {
    GdkPixbuf *with_alpha = gdk_pixbuf_add_alpha(pixbuf, FALSE, 0, 0, 0);
    if (!with_alpha) return nullptr;
    auto image = std::make_shared<RgbaImage>();
    image->width = static_cast<uint32_t>(gdk_pixbuf_get_width(with_alpha));
    image->height = static_cast<uint32_t>(gdk_pixbuf_get_height(with_alpha));
    const int stride = gdk_pixbuf_get_rowstride(with_alpha);
    const guchar *pixels = gdk_pixbuf_read_pixels(with_alpha);
    const size_t row = static_cast<size_t>(image->width) * 4;
    image->rgba.resize(row * image->height);
    for (uint32_t y = 0; y < image->height; ++y) {
        std::copy(pixels + static_cast<size_t>(y) * static_cast<size_t>(stride),
                  pixels + static_cast<size_t>(y) * static_cast<size_t>(stride) + row,
                  image->rgba.begin() + static_cast<std::ptrdiff_t>(y * row));
    }
    g_object_unref(with_alpha);
    return image;
}

void on_image(GtkClipboard *, GdkPixbuf *pixbuf, gpointer data) {
    std::unique_ptr<Request> req(static_cast<Request *>(data));
    auto image = pixbuf ? to_rgba(pixbuf) : nullptr;
    if (!image) return req->responder.reject("the clipboard holds no image");
    if (!req->app->try_state<Resources>()) req->app->manage(std::make_shared<Resources>());
    req->responder.resolve(req->app->state<Resources>().add(std::move(image)));
}

void on_text(GtkClipboard *, const gchar *text, gpointer data) {
    std::unique_ptr<Request> req(static_cast<Request *>(data));
    if (!text) return req->responder.reject("the clipboard holds no text");
    req->responder.resolve(std::string(text));
}

// Replies the resource number of the image, read by the image commands and closed by
// resources' close.
void read_image(App &app, Invocation &inv) {
    gtk_clipboard_request_image(clipboard(), on_image, new Request{&app, inv.responder});
}

void read_text(App &app, Invocation &inv) {
    gtk_clipboard_request_text(clipboard(), on_text, new Request{&app, inv.responder});
}

void write_text(App &, Invocation &inv) {
    auto text = arg_string(inv, "text");
    if (!text) return inv.responder.reject(text.error());
    gtk_clipboard_set_text(clipboard(), text->data(), static_cast<gint>(text->size()));
    inv.responder.resolve(nullptr);
}

// The image comes as the bytes of an image file (PNG, as the page encodes it) in base64.
void write_image(App &, Invocation &inv) {
    auto encoded = arg_string(inv, "image");
    if (!encoded) return inv.responder.reject(encoded.error());
    gsize size = 0;
    guchar *bytes = g_base64_decode(encoded->c_str(), &size);
    GdkPixbufLoader *loader = gdk_pixbuf_loader_new();
    GError *error = nullptr;
    bool ok = size > 0 && gdk_pixbuf_loader_write(loader, bytes, size, &error);
    g_free(bytes);
    // A loader is closed before it is freed, whatever the write did.
    if (!gdk_pixbuf_loader_close(loader, ok ? &error : nullptr)) ok = false;
    GdkPixbuf *pixbuf = ok ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    if (!pixbuf) {
        const std::string why = error ? error->message : "no image data";
        if (error) g_error_free(error);
        g_object_unref(loader);
        return inv.responder.reject("failed to read the image: " + why);
    }
    gtk_clipboard_set_image(clipboard(), pixbuf);
    g_object_unref(loader);
    inv.responder.resolve(nullptr);
}

}  // namespace

Plugin clipboard_plugin() {
    Plugin p;
    p.name = "clipboard-manager";
    p.commands = {{"read_image", read_image},
                  {"read_text", read_text},
                  {"write_image", write_image},
                  {"write_text", write_text}};
    return p;
}

}  // namespace quellmoth::platform::plugins
