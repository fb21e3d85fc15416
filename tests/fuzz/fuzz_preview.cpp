// The preview relay's parsers of what a local server and the backend send: the response
// split and its head and body chunks, the Content-Length scan, and the request builder over
// an arbitrary headers object. Every emitted chunk must be one well-formed JSON document.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "bridge/base/json.h"
#include "bridge/jobs/preview.h"

static int check_chunk(void *, const void *bytes, size_t len) {
    if (len > 65536 || !json_is_single_document(static_cast<const char *>(bytes), len))
        __builtin_trap();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    preview_response r;
    const char *error = nullptr;
    if (preview_parse_response(data, size, &r, &error) == 0) {
        if (r.header_len + r.body_len != size || r.status < 100 || r.status > 599) __builtin_trap();
        preview_emit_response("id", 2, &r, check_chunk, nullptr);
    }
    size_t v = 0;
    preview_content_length(reinterpret_cast<const char *>(data), size, &v);
    char *req = nullptr;
    const long n = preview_build_request("GET", 3, "/", 1, 80, reinterpret_cast<const char *>(data),
                                         size, data, size < 16 ? size : 16, &req);
    if (n >= 0 && req == nullptr) __builtin_trap();
    std::free(req);
    return 0;
}
