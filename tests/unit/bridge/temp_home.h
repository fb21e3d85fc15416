#pragma once
// A throw-away home folder for tests that touch the user's files: HOME points at a fresh
// temporary folder, USERPROFILE and XDG_CONFIG_HOME are unset, and the process works in it.
// Everything is removed and restored afterwards.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class TempHome {
  public:
    TempHome() {
        char tmpl[] = "/tmp/qlm-home-XXXXXX";
        root_ = mkdtemp(tmpl);
        // Symlinks in the temporary folder itself would make resolved paths differ.
        root_ = std::filesystem::canonical(root_).string();
        save("HOME");
        save("USERPROFILE");
        save("XDG_CONFIG_HOME");
        setenv("HOME", root_.c_str(), 1);
        unsetenv("USERPROFILE");
        unsetenv("XDG_CONFIG_HOME");
        old_cwd_ = std::filesystem::current_path();
        std::filesystem::current_path(root_);
    }
    ~TempHome() {
        std::filesystem::current_path(old_cwd_);
        for (auto &[name, value] : saved_) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    const std::string &path() const { return root_; }
    std::string operator/(const std::string &rel) const { return root_ + "/" + rel; }
    std::string config_dir() const { return root_ + "/.config/quellmoth"; }

  private:
    void save(const char *name) {
        const char *v = std::getenv(name);
        saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
    }
    std::string root_;
    std::filesystem::path old_cwd_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};
