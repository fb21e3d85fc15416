#include "platform/log.h"

#include <cstdio>
#include <mutex>

namespace quellmoth::platform {
namespace {

std::mutex g_sink_mu;
std::shared_ptr<LogSink> g_sink;

// The message's first kMaxLogMessageBytes, not splitting a UTF-8 sequence.
std::string_view capped(std::string_view message) {
    if (message.size() <= kMaxLogMessageBytes) return message;
    size_t end = kMaxLogMessageBytes;
    while (end > 0 && (static_cast<unsigned char>(message[end]) & 0xC0) == 0x80) --end;
    return message.substr(0, end);
}

}  // namespace

std::string_view log_level_name(LogLevel level) {
    switch (level) {
        case LogLevel::Error:
            return "ERROR";
        case LogLevel::Warn:
            return "WARN";
        case LogLevel::Info:
            return "INFO";
        case LogLevel::Debug:
            return "DEBUG";
        case LogLevel::Trace:
            return "TRACE";
    }
    return "INFO";
}

void set_log_sink(std::shared_ptr<LogSink> sink) {
    std::lock_guard lock(g_sink_mu);
    g_sink = std::move(sink);
}

std::shared_ptr<LogSink> log_sink() {
    std::lock_guard lock(g_sink_mu);
    return g_sink;
}

void log(LogLevel level, std::string_view target, std::string_view message) {
    auto sink = log_sink();
    if (sink && sink->enabled(level)) sink->write(level, target, message);
}

std::string format_log_line(const std::tm &t, std::string_view target, LogLevel level,
                            std::string_view message) {
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "[%04d-%02d-%02d][%02d:%02d:%02d]", t.tm_year + 1900,
                  t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    std::string line = stamp;
    line += '[';
    line += escape_control(target);
    line += "][";
    line += log_level_name(level);
    line += "] ";
    const std::string_view kept = capped(message);
    line += escape_control(kept);
    if (kept.size() < message.size())
        line += " [" + std::to_string(message.size() - kept.size()) + " more bytes not logged]";
    return line;
}

}  // namespace quellmoth::platform
