#include "platform/resources.h"

namespace quellmoth::platform {

uint32_t Resources::add(std::shared_ptr<const RgbaImage> image) {
    std::lock_guard lock(mu_);
    const uint32_t rid = next_++;
    images_.emplace(rid, std::move(image));
    while (images_.size() > kMaxEntries) images_.erase(images_.begin());
    return rid;
}

std::shared_ptr<const RgbaImage> Resources::image(uint32_t rid) const {
    std::lock_guard lock(mu_);
    auto it = images_.find(rid);
    return it == images_.end() ? nullptr : it->second;
}

bool Resources::close(uint32_t rid) {
    std::lock_guard lock(mu_);
    return images_.erase(rid) > 0;
}

}  // namespace quellmoth::platform
