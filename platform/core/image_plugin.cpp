// Images the page holds by resource number: their size and pixels, and closing them.
#include <glib.h>

#include "platform/app.h"
#include "platform/core/core_plugins.h"
#include "platform/resources.h"

namespace quellmoth::platform {
namespace {

Resources &resources(App &app) {
    if (!app.try_state<Resources>()) app.manage(std::make_shared<Resources>());
    return app.state<Resources>();
}

std::shared_ptr<const RgbaImage> image_arg(App &app, Invocation &inv) {
    auto rid = arg_u64(inv, "rid");
    if (!rid) {
        inv.responder.reject(rid.error());
        return nullptr;
    }
    auto image = resources(app).image(static_cast<uint32_t>(*rid));
    if (!image) inv.responder.reject("resource id " + std::to_string(*rid) + " is invalid");
    return image;
}

void size(App &app, Invocation &inv) {
    if (auto image = image_arg(app, inv))
        inv.responder.resolve({{"width", image->width}, {"height", image->height}});
}

// The pixels as base64 text: four bytes per pixel, rows top to bottom.
void rgba(App &app, Invocation &inv) {
    auto image = image_arg(app, inv);
    if (!image) return;
    gchar *text = g_base64_encode(image->rgba.data(), image->rgba.size());
    std::string encoded(text);
    g_free(text);
    inv.responder.resolve(std::move(encoded));
}

void close(App &app, Invocation &inv) {
    auto rid = arg_u64(inv, "rid");
    if (!rid) return inv.responder.reject(rid.error());
    if (!resources(app).close(static_cast<uint32_t>(*rid)))
        return inv.responder.reject("resource id " + std::to_string(*rid) + " is invalid");
    inv.responder.resolve(nullptr);
}

}  // namespace

Plugin image_core_plugin() {
    Plugin p;
    p.name = "image";
    p.commands = {{"size", size}, {"rgba", rgba}};
    return p;
}

Plugin resources_core_plugin() {
    Plugin p;
    p.name = "resources";
    p.commands = {{"close", close}};
    return p;
}

}  // namespace quellmoth::platform
