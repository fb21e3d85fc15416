#include "src/lib/work_area.h"

#include <algorithm>
#include <cstdint>

#include "platform/log.h"

namespace quellmoth::lib {
namespace {

constexpr const char *kTarget = "quellmoth_lib";

int32_t overlap(int32_t a0, uint32_t alen, int32_t b0, uint32_t blen) {
    const int64_t lo = std::max<int64_t>(a0, b0);
    const int64_t hi = std::min<int64_t>(int64_t(a0) + alen, int64_t(b0) + blen);
    return static_cast<int32_t>(std::max<int64_t>(0, hi - lo));
}

}  // namespace

platform::Plugin window_work_area_plugin() {
    platform::Plugin p;
    p.name = "window-work-area";
    p.on_window_ready = fit_window_on_ready;
    return p;
}

void fit_window_on_ready(platform::App &app, platform::Window &window) {
    platform::Window *w = app.window(window.label());
    if (!w) return;
    clamp_to_work_area(*w);
    (void)w->show();
}

void clamp_to_work_area(platform::Window &window) {
    const auto pos = window.outer_position();
    const auto outer = window.outer_size();
    const auto inner = window.inner_size();
    if (!pos || !outer || !inner) return;
    const auto monitors = window.available_monitors();
    if (!monitors || monitors->empty()) return;

    const int32_t x = pos->x, y = pos->y;
    const uint32_t W = outer->width, H = outer->height;
    const uint32_t fw = inner->width > W ? 0 : W - inner->width;
    const uint32_t fh = inner->height > H ? 0 : H - inner->height;

    // The monitor with the largest overlap; of equal ones the last in the list.
    const platform::Monitor *best = &monitors->front();
    int32_t best_w = 0, best_h = 0;
    int64_t best_area = -1;
    for (const auto &m : *monitors) {
        const int32_t ow = overlap(m.area.position.x, m.area.size.width, x, W);
        const int32_t oh = overlap(m.area.position.y, m.area.size.height, y, H);
        const int64_t area = int64_t(ow) * int64_t(oh);
        if (area >= best_area) {
            best = &m;
            best_area = area;
            best_w = ow;
            best_h = oh;
        }
    }
    platform::Rect work = best->work_area;
    if (best_w == 0 || best_h == 0) {
        const auto primary = window.primary_monitor();
        if (!primary || !primary->has_value()) return;
        work = (*primary)->work_area;
    }

    const int32_t wx = work.position.x, wy = work.position.y;
    const uint32_t ww = work.size.width, wh = work.size.height;
    const uint32_t nw = std::min(W, ww), nh = std::min(H, wh);
    const int32_t right = wx + static_cast<int32_t>(ww - nw);
    const int32_t bottom = wy + static_cast<int32_t>(wh - nh);
    const int32_t nx = std::max(wx, std::min(x, right));
    const int32_t ny = std::max(wy, std::min(y, bottom));
    if (W <= ww && H <= wh && nx == x && ny == y) return;

    platform::log_info(kTarget, "Clamping window to work area: " + std::to_string(nw) + "x" +
                                    std::to_string(nh) + " at (" + std::to_string(nx) + ", " +
                                    std::to_string(ny) + ")");
    const platform::Size size{std::max<uint32_t>(1, nw > fw ? nw - fw : 0),
                              std::max<uint32_t>(1, nh > fh ? nh - fh : 0)};
    if (auto s = window.set_size(size); !s) {
        platform::log_error(kTarget, "Failed to set window size: " + s.error());
    }
    if (auto s = window.set_position({nx, ny}); !s) {
        platform::log_error(kTarget, "Failed to set window position: " + s.error());
    }
}

}  // namespace quellmoth::lib
