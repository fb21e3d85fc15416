// The application's relay of a bridge child's output: arbitrary bytes in arbitrary reads
// through the line splitter and the lossy UTF-8 decoding. Every line stays within its bound,
// every relayed text is valid UTF-8, and nothing but line ends is lost.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/utf8.h"
#include "src/bridge_proc/line_splitter.h"

using quellmoth::bridge_proc::LineSplitter;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1) return 0;
    // The first byte picks the read size, so that line ends fall across reads.
    const size_t chunk = 1 + data[0];
    const std::string_view bytes(reinterpret_cast<const char *>(data + 1), size - 1);
    std::string kept;
    LineSplitter splitter;
    const LineSplitter::Sink sink = [&](std::string_view line) {
        if (line.size() > LineSplitter::MAX_LINE) __builtin_trap();
        if (!quellmoth::utf8_valid(quellmoth::utf8_lossy(line))) __builtin_trap();
        kept.append(line);
    };
    for (size_t at = 0; at < bytes.size(); at += chunk)
        splitter.feed(bytes.substr(at, chunk), sink);
    splitter.finish(sink);
    // What went in, without "\n" and a "\r" right before one.
    std::string expected;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n') continue;
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
        expected.push_back(bytes[i]);
    }
    if (kept != expected) __builtin_trap();
    return 0;
}
