#pragma once

#include <ctime>
#include <memory>
#include <string>
#include <string_view>

#include "base/debug_text.h"

namespace quellmoth::platform {

enum class LogLevel { Error = 1, Warn, Info, Debug, Trace };

// "ERROR", "WARN", "INFO", "DEBUG", "TRACE".
std::string_view log_level_name(LogLevel level);

// Where log lines go once the logging plugin has been added. Until a sink is installed every
// line is dropped: the application's log starts with the logging plugin.
class LogSink {
  public:
    virtual ~LogSink() = default;
    virtual bool enabled(LogLevel level) const = 0;
    virtual void write(LogLevel level, std::string_view target, std::string_view message) = 0;
    virtual void flush() {}
};

// Installs (or, with null, removes) the process-wide sink. Thread-safe.
void set_log_sink(std::shared_ptr<LogSink> sink);
std::shared_ptr<LogSink> log_sink();

// Thread-safe; a no-op while no sink is installed or the sink filters the level out.
void log(LogLevel level, std::string_view target, std::string_view message);
inline void log_error(std::string_view target, std::string_view m) {
    log(LogLevel::Error, target, m);
}
inline void log_warn(std::string_view target, std::string_view m) {
    log(LogLevel::Warn, target, m);
}
inline void log_info(std::string_view target, std::string_view m) {
    log(LogLevel::Info, target, m);
}
inline void log_debug(std::string_view target, std::string_view m) {
    log(LogLevel::Debug, target, m);
}

// One line of the application's log, without the line end:
// [2026-12-14][13:49:00][quellmoth_lib][INFO] message
// Control characters in the message (which may come from outside: URLs, arguments, page text)
// are written as backslash escapes, so one call is always one line. A message longer than
// kMaxLogMessageBytes is cut there (on a character boundary) and ends with the number of bytes
// left out, so one call cannot fill the disk.
constexpr size_t kMaxLogMessageBytes = 16 * 1024;
std::string format_log_line(const std::tm &local_time, std::string_view target, LogLevel level,
                            std::string_view message);

// The escaping format_log_line applies.
using quellmoth::escape_control;

}  // namespace quellmoth::platform
