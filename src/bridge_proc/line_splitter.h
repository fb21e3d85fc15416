#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace quellmoth::bridge_proc {

// Cuts a byte stream into lines: a line ends at "\n", which is removed together with one "\r"
// right before it; a last line without a line end still counts (`finish`). A line that grows
// past `MAX_LINE` bytes without a line end is handed on in pieces, each cut where no UTF-8
// sequence is split, so a child that never prints a newline cannot grow the buffer without
// bound.
class LineSplitter {
  public:
    static constexpr size_t MAX_LINE = 64 * 1024;
    using Sink = std::function<void(std::string_view line)>;

    void feed(std::string_view bytes, const Sink &sink);
    void finish(const Sink &sink);

  private:
    std::string pending_;
};

}  // namespace quellmoth::bridge_proc
