#pragma once

#include <cstddef>
#include <ctime>
#include <functional>
#include <mutex>
#include <string>

#include "platform/app.h"
#include "platform/log.h"

namespace quellmoth::platform::plugins {

struct LogOptions {
    LogLevel level = LogLevel::Info;
    size_t max_file_size = 40000;  // bytes; a full file is set aside as "<name>.old"
    std::string file_name;         // default: "<product name>.log" in the app's log folder
};

// The logging plugin: writes the application's log file in local time, one line per record
// (see format_log_line). Its setup fails when the file cannot be opened.
Plugin log_plugin(LogOptions options = {});

// The sink behind the plugin, usable on its own (tests give it a fixed clock).
class FileLogSink : public LogSink {
  public:
    using Clock = std::function<std::tm()>;
    static Result<std::shared_ptr<FileLogSink>> open(const std::string &path, LogOptions options,
                                                     Clock clock = {});
    ~FileLogSink() override;
    bool enabled(LogLevel level) const override { return level <= options_.level; }
    void write(LogLevel level, std::string_view target, std::string_view message) override;
    void flush() override;

    FileLogSink(std::string path, LogOptions options, Clock clock, int fd, size_t size);

  private:
    std::mutex mu_;
    std::string path_;
    LogOptions options_;
    Clock clock_;
    int fd_;
    size_t size_;
};

}  // namespace quellmoth::platform::plugins
