// The nine browser commands: argument decoding, the checks made before posting, the hand-over
// to the UI thread and the reply.
#include "base/debug_text.h"
#include "base/url_scheme.h"
#include "browser/args.h"
#include "browser/browser.h"
#include "browser/eval_id.h"
#include "browser/frame.h"
#include "browser/limits.h"
#include "browser/panes.h"
#include "browser/pending_evals.h"
#include "browser/scripts.h"

#include <glib.h>

#include <chrono>
#include <cmath>
#include <memory>

namespace quellmoth::browser {

namespace {

constexpr double kMaxClipScale = 10;
constexpr double kMaxImageSide = 16384;

void reply_error(const ReplyFn &reply, const std::string &text) {
    reply(BrowserReply{false, nlohmann::json(text)});
}

// Replies null on success, the error text otherwise.
std::function<void(Status)> null_or_error(ReplyFn reply) {
    return [reply = std::move(reply)](Status s) {
        if (!s) {
            reply_error(reply, s.error());
        } else {
            reply(BrowserReply{true, nullptr});
        }
    };
}

std::string base64(const std::string &bytes) {
    gchar *text = g_base64_encode(reinterpret_cast<const guchar *>(bytes.data()), bytes.size());
    std::string out(text);
    g_free(text);
    return out;
}

void cmd_create(const nlohmann::json &args, void *calling_view, ReplyFn reply) {
    ArgReader r("browser_create", args);
    std::string id, url;
    Bounds bounds;
    bool visible = false;
    if (!(r.text("id", &id) && r.text("url", &url) && r.bounds("bounds", &bounds) &&
          r.boolean("visible", &visible)))
        return reply_error(reply, r.error());
    run_on_main([=] { return create_browser(calling_view, id, url, bounds, visible); },
                null_or_error(std::move(reply)));
}

// The commands whose only argument is the pane id.
void cmd_id_only(const char *name, Status (*op)(const std::string &), const nlohmann::json &args,
                 ReplyFn reply) {
    ArgReader r(name, args);
    std::string id;
    if (!r.text("id", &id)) return reply_error(reply, r.error());
    run_on_main([op, id] { return op(id); }, null_or_error(std::move(reply)));
}

void cmd_place(const nlohmann::json &args, ReplyFn reply) {
    ArgReader r("browser_place", args);
    std::string id;
    Bounds bounds;
    bool visible = false;
    if (!(r.text("id", &id) && r.bounds("bounds", &bounds) && r.boolean("visible", &visible)))
        return reply_error(reply, r.error());
    run_on_main([=] { return place_browser(id, bounds, visible); },
                null_or_error(std::move(reply)));
}

void cmd_navigate(const nlohmann::json &args, ReplyFn reply) {
    ArgReader r("browser_navigate", args);
    std::string id, url;
    uint64_t nav = 0;
    if (!(r.text("id", &id) && r.text("url", &url) && r.u64("nav", &nav)))
        return reply_error(reply, r.error());
    // The empty page is the one other address a tab may be sent to: a blank tab or an emptied
    // address bar lands there.
    if (!is_http_url(url) && url != kBlankPage)
        return reply_error(reply, "refusing to load " + debug_quote(url) + ": only http(s) pages");
    run_on_main([=] { return navigate_browser(id, url, nav); }, null_or_error(std::move(reply)));
}

void cmd_history(const nlohmann::json &args, ReplyFn reply) {
    ArgReader r("browser_history", args);
    std::string id;
    int32_t delta = 0;
    if (!(r.text("id", &id) && r.i32("delta", &delta))) return reply_error(reply, r.error());
    const std::string script = history_script(delta);
    run_on_main([=] { return history_go_in_browser(id, script); }, null_or_error(std::move(reply)));
}

void cmd_eval(const nlohmann::json &args, ReplyFn reply) {
    ArgReader r("browser_eval", args);
    std::string id, expr;
    std::optional<std::string> prelude;
    if (!(r.text("id", &id) && r.text("expr", &expr) && r.optional_text("prelude", &prelude)))
        return reply_error(reply, r.error());

    const std::string request_id = next_eval_id();
    auto [sender, receiver] = one_shot<EvalOutcome>();
    pending_insert(request_id, PendingEval{id, std::move(sender)});
    std::string script = eval_wrapper(request_id, expr);
    auto waiting = std::make_shared<Receiver<EvalOutcome>>(std::move(receiver));

    run_on_main(
        [id, script = std::move(script), prelude = std::move(prelude)] {
            return eval_in_browser(id, script, prelude);
        },
        [request_id, waiting, reply = std::move(reply)](Status s) {
            if (!s) {
                pending_remove(request_id);
                return reply_error(reply, s.error());
            }
            // The limit counts from here: the time the task waited for the UI thread is not
            // the page's.
            waiting->wait(
                wait_limits().eval, [request_id] { pending_remove(request_id); },
                [reply](Received<EvalOutcome> got) {
                    switch (got.end) {
                        case End::value:
                            if (got.value->ok)
                                return reply(BrowserReply{true, nlohmann::json(got.value->text)});
                            return reply_error(reply, got.value->text);
                        case End::closed:
                            return reply_error(reply, kBrowserClosed);
                        case End::timed_out:
                            return reply_error(reply, "page did not answer in time");
                    }
                });
        });
}

// A clip of the page: finite numbers, a positive size, a scale that keeps the image a size a
// client can take.
bool read_clip(ArgReader &r, const std::optional<nlohmann::json> &value, std::optional<Clip> *out) {
    if (!value) return true;
    if (!value->is_object()) return r.fail("clip", "expected {x, y, width, height, scale}");
    Clip clip;
    const struct {
        const char *key;
        double *field;
        bool required;
    } parts[] = {{"x", &clip.x, true},
                 {"y", &clip.y, true},
                 {"width", &clip.width, true},
                 {"height", &clip.height, true},
                 {"scale", &clip.scale, false}};
    for (const auto &part : parts) {
        auto it = value->find(part.key);
        if (it == value->end() || it->is_null()) {
            if (part.required) return r.fail("clip", std::string("missing `") + part.key + "`");
            continue;
        }
        if (!it->is_number() || !std::isfinite(it->get<double>()))
            return r.fail("clip", std::string("`") + part.key + "` must be a number");
        *part.field = it->get<double>();
    }
    if (clip.width <= 0 || clip.height <= 0)
        return r.fail("clip", "`width` and `height` must be positive");
    if (clip.scale <= 0 || clip.scale > kMaxClipScale)
        return r.fail("clip", "`scale` must be above 0 and at most 10");
    if (clip.width * clip.scale > kMaxImageSide || clip.height * clip.scale > kMaxImageSide)
        return r.fail("clip", "the image would be wider or higher than 16384 pixels");
    *out = clip;
    return true;
}

void cmd_snapshot(const nlohmann::json &args, ReplyFn reply) {
    ArgReader r("browser_snapshot", args);
    std::string id;
    std::optional<std::string> format_name;
    std::optional<uint8_t> quality;  // accepted; the capture does not depend on it
    std::optional<nlohmann::json> clip_value, full_value;
    CaptureRequest request;
    if (!(r.text("id", &id) && r.optional_text("format", &format_name) &&
          r.optional_u8("quality", &quality) && r.optional_json("clip", &clip_value) &&
          read_clip(r, clip_value, &request.clip) && r.optional_json("full", &full_value)))
        return reply_error(reply, r.error());
    if (full_value && !full_value->is_boolean()) {
        r.fail("full", "expected a boolean");
        return reply_error(reply, r.error());
    }
    request.full_document = full_value && full_value->get<bool>();
    if (format_name && *format_name == "jpeg") {
        request.format = ImageFormat::jpeg;
    } else if (format_name && *format_name != "png") {
        return reply_error(reply,
                           "screenshot format " + *format_name + " is not supported (png, jpeg)");
    }

    auto [sender, receiver] = one_shot<Captured>();
    auto to_ui = std::make_shared<Sender<Captured>>(std::move(sender));
    auto waiting = std::make_shared<Receiver<Captured>>(std::move(receiver));
    run_on_main([id, request, to_ui] { return capture_browser(id, request, std::move(*to_ui)); },
                [waiting, reply = std::move(reply)](Status s) {
                    if (!s) return reply_error(reply, s.error());
                    waiting->wait(wait_limits().snapshot, nullptr, [reply](Received<Captured> got) {
                        switch (got.end) {
                            case End::value:
                                if (got.value->ok)
                                    return reply(BrowserReply{
                                        true, nlohmann::json(base64(got.value->data))});
                                return reply_error(reply, got.value->data);
                            case End::closed:
                                return reply_error(reply, "snapshot was dropped before completing");
                            case End::timed_out:
                                return reply_error(reply, "snapshot timed out");
                        }
                    });
                });
}

// The panes' cookie store: the pane must exist, and only its own web context is reached.
void cmd_cookies(const nlohmann::json &args, ReplyFn reply) {
    ArgReader r("browser_cookies", args);
    std::string id;
    if (!r.text("id", &id)) return reply_error(reply, r.error());
    platform::Result<CookieRequest> request = read_cookie_request(args);
    if (!request) return reply_error(reply, request.error());
    const bool answers_cookies = request->op == CookieOp::get;

    auto [sender, receiver] = one_shot<CookieOutcome>();
    auto to_ui = std::make_shared<Sender<CookieOutcome>>(std::move(sender));
    auto waiting = std::make_shared<Receiver<CookieOutcome>>(std::move(receiver));
    run_on_main([id, request = std::move(request).value(),
                 to_ui] { return cookies_in_browser(id, request, std::move(*to_ui)); },
                [waiting, answers_cookies, reply = std::move(reply)](Status s) {
                    if (!s) return reply_error(reply, s.error());
                    waiting->wait(
                        wait_limits().cookies, nullptr,
                        [answers_cookies, reply](Received<CookieOutcome> got) {
                            switch (got.end) {
                                case End::value: {
                                    if (!got.value->ok) return reply_error(reply, got.value->error);
                                    if (!answers_cookies) return reply(BrowserReply{true, nullptr});
                                    nlohmann::json list = nlohmann::json::array();
                                    for (const Cookie &c : got.value->cookies)
                                        list.push_back(cookie_json(c));
                                    return reply(BrowserReply{true, std::move(list)});
                                }
                                case End::closed:
                                    return reply_error(reply, "the cookie store did not answer");
                                case End::timed_out:
                                    return reply_error(reply, "the cookie store timed out");
                            }
                        });
                });
}

}  // namespace

WaitLimits &wait_limits() {
    static WaitLimits limits;
    return limits;
}

std::span<const std::string_view> browser_command_names() {
    static const std::string_view names[] = {
        "browser_create",   "browser_destroy", "browser_place",    "browser_navigate",
        "browser_reload",   "browser_history", "browser_devtools", "browser_eval",
        "browser_snapshot", "browser_cookies"};
    return names;
}

bool browser_command(std::string_view name, const nlohmann::json &args, void *calling_view,
                     ReplyFn reply) {
    if (name == "browser_create") {
        cmd_create(args, calling_view, std::move(reply));
    } else if (name == "browser_destroy") {
        cmd_id_only("browser_destroy", browser_destroy_task, args, std::move(reply));
    } else if (name == "browser_place") {
        cmd_place(args, std::move(reply));
    } else if (name == "browser_navigate") {
        cmd_navigate(args, std::move(reply));
    } else if (name == "browser_reload") {
        cmd_id_only("browser_reload", reload_browser, args, std::move(reply));
    } else if (name == "browser_history") {
        cmd_history(args, std::move(reply));
    } else if (name == "browser_devtools") {
        cmd_id_only("browser_devtools", open_browser_devtools, args, std::move(reply));
    } else if (name == "browser_eval") {
        cmd_eval(args, std::move(reply));
    } else if (name == "browser_snapshot") {
        cmd_snapshot(args, std::move(reply));
    } else if (name == "browser_cookies") {
        cmd_cookies(args, std::move(reply));
    } else {
        return false;
    }
    return true;
}

}  // namespace quellmoth::browser
