#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quellmoth::platform {

using Bytes = std::vector<uint8_t>;

// Where the application's own pages come from: the embedded table in the product.
class AssetProvider {
  public:
    virtual ~AssetProvider() = default;
    // The content of the asset whose key ("/index.html") matches byte for byte, or none (also
    // when the stored data cannot be decoded).
    virtual std::optional<Bytes> get(std::string_view key) const = 0;
};

struct ResolvedAsset {
    std::string key;  // the key that was found, e.g. "/index.html"
    std::string mime;
    Bytes bytes;
};

// Turns a request path of the application's origin into an asset, trying the path, then
// "<path>.html", "<path>/index.html" and finally "index.html"; none only when even the start
// document is missing.
std::optional<ResolvedAsset> resolve_asset(const AssetProvider &assets, std::string_view path);

// The MIME type from the extension, and for an unknown one from the content.
std::string mime_type_for(std::string_view path, const Bytes &content);

// Percent-decoding of a URL path; an invalid escape is kept as written.
std::string percent_decode(std::string_view text);

// Serves a folder's files as assets. For tests and development only: the product serves its
// embedded table.
class DirectoryAssets : public AssetProvider {
  public:
    explicit DirectoryAssets(std::string root) : root_(std::move(root)) {}
    std::optional<Bytes> get(std::string_view key) const override;

  private:
    std::string root_;
};

}  // namespace quellmoth::platform
