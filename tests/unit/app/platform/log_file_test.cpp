#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/plugins/log.h"

namespace {

using namespace quellmoth::platform;
namespace fs = std::filesystem;

std::string slurp(const fs::path &p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(LogFile, WritesInfoAndAboveInTheLineFormatAndSetsAFullFileAside) {
    const fs::path dir = fs::temp_directory_path() / ("qm-log-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path file = dir / "quellmoth.log";
    plugins::LogOptions o;
    o.max_file_size = 200;
    auto sink = plugins::FileLogSink::open(file.string(), o, [] {
        std::tm t{};
        t.tm_year = 126;
        t.tm_mon = 11;
        t.tm_mday = 14;
        t.tm_hour = 13;
        t.tm_min = 49;
        return t;
    });
    ASSERT_TRUE(sink);
    (*sink)->write(LogLevel::Info, "quellmoth_lib", "Opening devtools due to CLI flag");
    (*sink)->write(LogLevel::Debug, "quellmoth_lib", "dropped");
    (*sink)->write(LogLevel::Warn, "quellmoth_lib", "w");
    EXPECT_EQ(slurp(file),
              "[2026-12-14][13:49:00][quellmoth_lib][INFO] Opening devtools due to CLI flag\n"
              "[2026-12-14][13:49:00][quellmoth_lib][WARN] w\n");
    for (int i = 0; i < 10; ++i) (*sink)->write(LogLevel::Error, "t", "line " + std::to_string(i));
    EXPECT_LE(fs::file_size(file), 200u);
    EXPECT_TRUE(fs::exists(dir / "quellmoth.log.old"));
    EXPECT_LE(fs::file_size(dir / "quellmoth.log.old"), 200u);
    EXPECT_NE(slurp(file).find("line 9"), std::string::npos);
    fs::remove_all(dir);
}

TEST(LogFile, AFileThatCannotBeOpenedIsAnError) {
    auto sink = plugins::FileLogSink::open("/nonexistent-dir/x.log", {});
    EXPECT_FALSE(sink);
}

}  // namespace
