#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/log.h"

namespace quellmoth::test {

// Installs itself as the log sink for its lifetime and keeps "[target][LEVEL] message" lines.
class LogCapture : public platform::LogSink {
  public:
    static std::shared_ptr<LogCapture> install(platform::LogLevel max = platform::LogLevel::Info) {
        auto c = std::make_shared<LogCapture>();
        c->max_ = max;
        platform::set_log_sink(c);
        return c;
    }
    ~LogCapture() override = default;
    bool enabled(platform::LogLevel level) const override { return level <= max_; }
    void write(platform::LogLevel level, std::string_view target, std::string_view m) override {
        std::lock_guard lock(mu_);
        lines_.push_back("[" + std::string(target) + "][" +
                         std::string(platform::log_level_name(level)) + "] " + std::string(m));
    }
    std::vector<std::string> lines() const {
        std::lock_guard lock(mu_);
        return lines_;
    }

  private:
    mutable std::mutex mu_;
    std::vector<std::string> lines_;
    platform::LogLevel max_ = platform::LogLevel::Info;
};

// Removes whatever sink is installed when it goes out of scope.
struct LogReset {
    ~LogReset() { platform::set_log_sink(nullptr); }
};

}  // namespace quellmoth::test
