#pragma once

#include <string>

#include "platform/result.h"

namespace quellmoth::lib {

// Whether the opener may hand `url` to the system: http, https, mailto and tel only.
bool opener_allows(const std::string &url);

// Opens `url` with the system's default handler (never through a shell); other schemes are
// refused with "Not allowed to open url {url}".
platform::Status open_url(const std::string &url);

}  // namespace quellmoth::lib
