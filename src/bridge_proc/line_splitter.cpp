#include "src/bridge_proc/line_splitter.h"

namespace quellmoth::bridge_proc {

namespace {

bool is_continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Where to cut an over-long line: at most MAX_LINE bytes, not inside a UTF-8 sequence and not
// between a "\r" and the "\n" that may follow it.
size_t cut_point(const std::string &s) {
    size_t cut = LineSplitter::MAX_LINE;
    const size_t floor = cut - 4;
    while (cut > floor && is_continuation(s[cut])) --cut;
    if (cut == floor) cut = LineSplitter::MAX_LINE;  // not UTF-8 anyway: cut at the limit
    if (s[cut - 1] == '\r') --cut;
    return cut;
}

}  // namespace

void LineSplitter::feed(std::string_view bytes, const Sink &sink) {
    while (!bytes.empty()) {
        const size_t nl = bytes.find('\n');
        const std::string_view part = bytes.substr(0, nl);
        pending_.append(part);
        while (pending_.size() > MAX_LINE) {
            const size_t cut = cut_point(pending_);
            sink(std::string_view(pending_).substr(0, cut));
            pending_.erase(0, cut);
        }
        if (nl == std::string_view::npos) return;
        if (!pending_.empty() && pending_.back() == '\r') pending_.pop_back();
        sink(pending_);
        pending_.clear();
        bytes.remove_prefix(nl + 1);
    }
}

void LineSplitter::finish(const Sink &sink) {
    if (!pending_.empty()) sink(pending_);
    pending_.clear();
}

}  // namespace quellmoth::bridge_proc
