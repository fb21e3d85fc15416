#include "platform/plugins/log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace quellmoth::platform::plugins {
namespace {

std::tm local_now() {
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    return t;
}

int open_log(const std::string &path) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
}

}  // namespace

FileLogSink::FileLogSink(std::string path, LogOptions options, Clock clock, int fd, size_t size)
    : path_(std::move(path)),
      options_(std::move(options)),
      clock_(std::move(clock)),
      fd_(fd),
      size_(size) {}

FileLogSink::~FileLogSink() {
    if (fd_ >= 0) close(fd_);
}

Result<std::shared_ptr<FileLogSink>> FileLogSink::open(const std::string &path, LogOptions options,
                                                       Clock clock) {
    using R = Result<std::shared_ptr<FileLogSink>>;
    const int fd = open_log(path);
    if (fd < 0) return R::err("cannot open " + path + ": " + std::strerror(errno));
    struct stat st {};
    fstat(fd, &st);
    if (!clock) clock = local_now;
    return std::make_shared<FileLogSink>(path, std::move(options), std::move(clock), fd,
                                         static_cast<size_t>(st.st_size));
}

void FileLogSink::write(LogLevel level, std::string_view target, std::string_view message) {
    if (!enabled(level)) return;
    const std::string line = format_log_line(clock_(), target, level, message) + "\n";
    std::lock_guard lock(mu_);
    if (fd_ < 0) return;
    // A full file is set aside (replacing the one set aside before) and a new one begun, so
    // the log never holds more than two files' worth.
    if (size_ > 0 && size_ + line.size() > options_.max_file_size) {
        const std::string old = path_ + ".old";
        if (rename(path_.c_str(), old.c_str()) == 0) {
            close(fd_);
            fd_ = open_log(path_);
            size_ = 0;
            if (fd_ < 0) return;
        }
    }
    const ssize_t n = ::write(fd_, line.data(), line.size());
    if (n > 0) size_ += static_cast<size_t>(n);
}

void FileLogSink::flush() {
    std::lock_guard lock(mu_);
    if (fd_ >= 0) fdatasync(fd_);
}

Plugin log_plugin(LogOptions options) {
    Plugin p;
    p.name = "log";
    p.setup = [options](App &app) -> Status {
        auto dir = app.paths().app_log_dir();
        if (!dir) return Status::err(dir.error());
        if (auto s = create_dirs(*dir, 0700); !s) return s;
        LogOptions o = options;
        if (o.file_name.empty()) o.file_name = app.context().product_name + ".log";
        auto sink = FileLogSink::open(*dir + "/" + o.file_name, o);
        if (!sink) return Status::err(sink.error());
        set_log_sink(*sink);
        return {};
    };
    return p;
}

}  // namespace quellmoth::platform::plugins
