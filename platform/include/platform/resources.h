#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace quellmoth::platform {

// An image in memory: rows top to bottom, four bytes (R, G, B, A) per pixel.
struct RgbaImage {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgba;
};

// Objects the page holds by number between calls (an image read from the clipboard, read
// by its size and pixels, then closed). Any thread.
class Resources {
  public:
    uint32_t add(std::shared_ptr<const RgbaImage> image);
    std::shared_ptr<const RgbaImage> image(uint32_t rid) const;
    bool close(uint32_t rid);

  private:
    // A page that never closes what it reads cannot make the table grow without end: the
    // oldest entries go first.
    static constexpr size_t kMaxEntries = 64;
    mutable std::mutex mu_;
    uint32_t next_ = 1;
    std::map<uint32_t, std::shared_ptr<const RgbaImage>> images_;
};

}  // namespace quellmoth::platform
