#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/assets.h"

namespace quellmoth::context {

// One file of the web UI: its URL path ("/index.html") and its content as one brotli stream.
struct WebAsset {
    const char *asset_path;
    uint32_t asset_path_size;
    const uint8_t *brotli_data;
    uint32_t brotli_size;
};

// The embedded web UI: records in the order of their hash slots, with the displacement pairs
// and hash key of the index (see phf.h). Generated at build time by tools/asset_table_gen.
struct WebAssetTable {
    const WebAsset *assets;
    uint32_t count;
    const uint32_t (*displacements)[2];
    uint32_t displacement_count;
    uint64_t key;
};

// The record whose path equals `path` byte for byte, or none.
const WebAsset *asset_lookup(const WebAssetTable &table, std::string_view path);

// The decompressed content of that record, or none when there is no such record or its data
// does not decode.
std::optional<platform::Bytes> asset_get(const WebAssetTable &table, std::string_view path);

// Decodes one complete brotli stream through fixed 4 KiB buffers; none on any decoding error
// or trailing garbage.
std::optional<platform::Bytes> brotli_decode(const uint8_t *data, size_t size);

// The table as the framework's asset provider.
class EmbeddedAssets : public platform::AssetProvider {
  public:
    explicit EmbeddedAssets(const WebAssetTable &table) : table_(table) {}
    std::optional<platform::Bytes> get(std::string_view key) const override {
        return asset_get(table_, key);
    }

  private:
    const WebAssetTable &table_;
};

}  // namespace quellmoth::context
