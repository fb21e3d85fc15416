#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/app.h"

namespace quellmoth::platform::plugins {

inline constexpr const char *kDeepLinkEvent = "deep-link://new-url";

// The deep-link plugin's state (managed, so the single-instance plugin can hand it a second
// instance's arguments).
class DeepLinks {
  public:
    explicit DeepLinks(std::vector<std::string> schemes) : schemes_(std::move(schemes)) {}

    // An argument list of the program's path and exactly one link of a configured scheme
    // makes that link the current one; it is returned (and the plugin emits it). Anything else
    // gives none.
    std::optional<std::string> take_args(const std::vector<std::string> &args);
    std::optional<std::string> current() const;

  private:
    std::vector<std::string> schemes_;
    mutable std::mutex mu_;
    std::optional<std::string> current_;
};

// Whether the plugin, once the application runs, claims its schemes with the desktop
// (scheme_claim.h), off the UI thread, from the resources "<identifier>.desktop" (the entry
// to start from) and "<identifier>.svg" (its icon). A failure is logged, never fatal.
enum class SchemeClaimMode { Off, AtStart };

// Reads its schemes from the context's "deep-link" settings, and takes the start's own
// arguments when set up (before the web UI listens).
Plugin deep_link_plugin(std::vector<std::string> start_args,
                        SchemeClaimMode claim = SchemeClaimMode::Off);

// Offers forwarded arguments to the deep-link plugin, if it is present: a link is emitted to
// the web UI as "deep-link://new-url" with a list holding it.
void deep_link_forward(App &app, const std::vector<std::string> &args);

}  // namespace quellmoth::platform::plugins
