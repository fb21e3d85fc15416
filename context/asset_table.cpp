#include "context/asset_table.h"

#include <brotli/decode.h>

#include <cstring>

#include "context/phf.h"

namespace quellmoth::context {

const WebAsset *asset_lookup(const WebAssetTable &table, std::string_view path) {
    if (table.count == 0 || table.displacement_count == 0) return nullptr;
    const PhfHashes h = phf_hash(table.key, path);
    const auto &d = table.displacements[h.g % table.displacement_count];
    const WebAsset &a = table.assets[phf_slot(h, d[0], d[1], table.count)];
    if (a.asset_path_size != path.size() ||
        std::memcmp(a.asset_path, path.data(), path.size()) != 0) {
        return nullptr;
    }
    return &a;
}

std::optional<platform::Bytes> brotli_decode(const uint8_t *data, size_t size) {
    constexpr size_t kChunk = 4096;
    BrotliDecoderState *s = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
    if (!s) return std::nullopt;
    platform::Bytes out;
    out.reserve(size);
    uint8_t in_buf[kChunk];
    uint8_t out_buf[kChunk];
    size_t consumed = 0;
    size_t avail_in = 0;
    const uint8_t *next_in = in_buf;
    BrotliDecoderResult r = BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT;
    for (;;) {
        if (avail_in == 0 && r == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT) {
            if (consumed == size) break;  // the stream ended early
            const size_t n = std::min(kChunk, size - consumed);
            std::memcpy(in_buf, data + consumed, n);
            consumed += n;
            avail_in = n;
            next_in = in_buf;
        }
        size_t avail_out = kChunk;
        uint8_t *next_out = out_buf;
        r = BrotliDecoderDecompressStream(s, &avail_in, &next_in, &avail_out, &next_out, nullptr);
        out.insert(out.end(), out_buf, out_buf + (kChunk - avail_out));
        if (r == BROTLI_DECODER_RESULT_SUCCESS || r == BROTLI_DECODER_RESULT_ERROR) break;
    }
    BrotliDecoderDestroyInstance(s);
    // Bytes after the end of the stream make it as invalid as a broken one.
    if (r != BROTLI_DECODER_RESULT_SUCCESS || avail_in != 0 || consumed != size)
        return std::nullopt;
    return out;
}

std::optional<platform::Bytes> asset_get(const WebAssetTable &table, std::string_view path) {
    const WebAsset *a = asset_lookup(table, path);
    if (!a) return std::nullopt;
    return brotli_decode(a->brotli_data, a->brotli_size);
}

}  // namespace quellmoth::context
