#pragma once
// A throw-away temporary folder for the run engine's files: TMPDIR points at a fresh folder
// (its name may carry a suffix, such as a quote that the typed line cannot hold) and is
// restored and removed afterwards.

#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

class TempTmpdir {
  public:
    explicit TempTmpdir(const std::string &suffix = "") {
        char tmpl[] = "/tmp/qlm-tmp-XXXXXX";
        root_ = std::string(mkdtemp(tmpl)) + "/t" + suffix;
        std::filesystem::create_directory(root_);
        const char *v = getenv("TMPDIR");
        if (v) saved_ = v;
        setenv("TMPDIR", root_.c_str(), 1);
    }
    ~TempTmpdir() {
        if (saved_) {
            setenv("TMPDIR", saved_->c_str(), 1);
        } else {
            unsetenv("TMPDIR");
        }
        std::error_code ec;
        std::filesystem::remove_all(std::filesystem::path(root_).parent_path(), ec);
    }
    const std::string &path() const { return root_; }
    std::string operator/(const std::string &rel) const { return root_ + "/" + rel; }

  private:
    std::string root_;
    std::optional<std::string> saved_;
};
