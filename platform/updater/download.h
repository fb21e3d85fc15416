#pragma once
// HTTP for the updater (libsoup): https, or plain http to a loopback host only. Every read is
// bounded in time and size.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/result.h"

namespace quellmoth::platform::updater {

struct DownloadEvents {
    // Once the response head is in: the announced length, if any.
    std::function<void(std::optional<uint64_t> content_length)> started;
    // After each piece written to the file.
    std::function<void(uint64_t chunk_length)> chunk;
    // Once the whole body is in (called by the updater, before the signature check).
    std::function<void()> finished;
};

constexpr uint64_t kFeedLimit = 1024 * 1024;
constexpr uint64_t kPackageLimit = 1024ull * 1024 * 1024;

Result<std::string> http_get_text(const std::string &url, uint64_t limit = kFeedLimit);

// Streams the body into the file open at `fd` (written from its current offset); fails unless
// the whole announced body arrived.
Status http_download(const std::string &url, int fd, const DownloadEvents &events,
                     uint64_t limit = kPackageLimit);

}  // namespace quellmoth::platform::updater
