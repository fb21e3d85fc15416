#include "bridge/jobs/tools.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "bridge/base/base64.h"
#include "bridge/base/net.h"

namespace {

std::string b64(const std::string &s) {
    char out[2048];
    b64_encode(reinterpret_cast<const uint8_t *>(s.data()), s.size(), out, sizeof out);
    return out;
}

std::string line(const std::string &name, const std::string &version, const std::string &auth) {
    return name + "\t" + (version.empty() ? "" : b64(version)) + "\t" +
           (auth.empty() ? "" : b64(auth)) + "\n";
}

std::string read_file(const std::string &path) {
    std::ifstream f(path);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

void write_file(const std::string &path, const std::string &text, mode_t mode = 0644) {
    std::ofstream(path) << text;
    chmod(path.c_str(), mode);
}

// Gone, or a zombie waiting for whoever adopted it.
bool alive(pid_t pid) {
    const std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
    const size_t paren = stat.rfind(')');
    return paren != std::string::npos && paren + 2 < stat.size() && stat[paren + 2] != 'Z';
}

// A temporary home with ~/.quellmoth and a folder of fake tools first on PATH.
class ToolProbe : public testing::Test {
  protected:
    std::string root, home, bin, saved_path;

    void SetUp() override {
        char tmpl[] = "/tmp/qlm-tools-XXXXXX";
        root = mkdtemp(tmpl);
        home = root + "/home";
        bin = root + "/bin";
        mkdir(home.c_str(), 0700);
        mkdir((home + "/.quellmoth").c_str(), 0700);
        mkdir(bin.c_str(), 0700);
        saved_path = getenv("PATH");
        setenv("HOME", home.c_str(), 1);
        unsetenv("USERPROFILE");
        setenv("PATH", (bin + ":/usr/bin:/bin").c_str(), 1);
        setenv("BRIDGE_SHELL", "/bin/sh", 1);
        tool("faketool", "echo run >> " + root + "/faketool.log; echo 'faketool 1.2.3'");
        tool("faketool-auth", "echo 'Logged in as someone'; exit 0");
        tool("nologin", "echo 'nologin 0.1'");
        tool("hangtool", "sleep 30");
        tool("node", "sleep 30");
        tool("mycli", "echo mycli");
    }
    void TearDown() override {
        setenv("PATH", saved_path.c_str(), 1);
        unsetenv("BRIDGE_SHELL");
        std::system(("rm -rf " + root).c_str());
    }
    void tool(const std::string &name, const std::string &body) {
        write_file(bin + "/" + name, "#!/bin/sh\n" + body + "\n", 0755);
    }
    std::string probe(const std::string &entries, tool_counts *counts = nullptr) {
        char out[TOOLS_RESULT_CAP];
        const long n = tools_probe(entries.data(), entries.size(), out, sizeof out, counts);
        return n < 0 ? "<failed>" : std::string(out, static_cast<size_t>(n));
    }
    int runs() {
        const std::string log = read_file(root + "/faketool.log");
        int n = 0;
        for (char c : log) n += c == '\n';
        return n;
    }
};

}  // namespace

TEST_F(ToolProbe, VersionsAuthAndTimeouts) {
    const std::string entries = line("faketool", "faketool --version", "faketool-auth") +
                                line("nologin", "nologin --version", "exit 1") +
                                line("hangtool", "hangtool --version", "") +
                                line("node", "node --version", "") +
                                line("nothere", "nothere --version", "true") +
                                line("alt", "nothere 2>/dev/null || echo fallback-1.0", "") +
                                "malformed line\n" + line(std::string(64, 'x'), "echo 1", "");
    tool_counts c;
    const int64_t start = now_ms();
    const std::string result = probe(entries, &c);
    const int64_t took = now_ms() - start;
    EXPECT_EQ(
        result,
        "{\"faketool\":{\"installed\":true,\"version\":\"faketool 1.2.3\",\"authenticated\":"
        "true,\"statusOutput\":\"Logged in as someone\"},"
        "\"nologin\":{\"installed\":true,\"version\":\"nologin 0.1\",\"authenticated\":false},"
        "\"hangtool\":{\"installed\":true},"
        "\"node\":{\"installed\":false},"
        "\"nothere\":{\"installed\":false},"
        "\"alt\":{\"installed\":true,\"version\":\"fallback-1.0\"}}");
    EXPECT_EQ(c.installed, 3 + 0 + 1);
    EXPECT_EQ(c.with_auth, 2);
    EXPECT_EQ(c.authenticated, 1);
    // The hanging commands were killed at 10 s, side by side.
    EXPECT_GE(took, 9900);
    EXPECT_LT(took, 25000);  // well short of the 30 s the commands would take
}

TEST_F(ToolProbe, CacheHitMissAndRewrite) {
    const std::string entries = line("faketool", "faketool --version", "");
    EXPECT_EQ(probe(entries), "{\"faketool\":{\"installed\":true,\"version\":\"faketool 1.2.3\"}}");
    EXPECT_EQ(runs(), 1);
    const std::string cache = read_file(home + "/.quellmoth/tools_cache.json");
    EXPECT_EQ(cache.rfind("{\"faketool\":{\"fp\":\"" + bin + "/faketool\\t-rwxr-xr-x ", 0), 0u)
        << cache;
    EXPECT_NE(cache.find("\"vcmd\":\"faketool --version\",\"version\":\"faketool 1.2.3\"}}\n"),
              std::string::npos);

    probe(entries);
    EXPECT_EQ(runs(), 1) << "unchanged binary: the version comes from the cache";
    probe(line("faketool", "faketool -V", ""));
    EXPECT_EQ(runs(), 2) << "another version command misses";

    struct timeval times[2] = {{1000000000, 0}, {1000000000, 0}};
    utimes((bin + "/faketool").c_str(), times);
    probe(entries);
    EXPECT_EQ(runs(), 3) << "a changed binary misses";

    EXPECT_EQ(probe(""), "{}");
    EXPECT_EQ(read_file(home + "/.quellmoth/tools_cache.json"), "{}\n");
}

TEST_F(ToolProbe, CustomTools) {
    write_file(home + "/.quellmoth/custom_tools.json",
               "{\"faketool\":{\"enabled\":false},\"mycli\":{\"description\":\"My CLI\","
               "\"label\":\"Mine\"},\"gone\":{},\"bad name\":{}}\n");
    EXPECT_EQ(probe(line("faketool", "faketool --version", "") + line("nologin", "nologin", "")),
              "{\"nologin\":{\"installed\":true,\"version\":\"nologin 0.1\"},\"mycli\":{"
              "\"installed\":true,\"version\":\"" +
                  bin + "/mycli\",\"description\":\"My CLI\",\"label\":\"Mine\"}}");
    // A trailing comma: the whole file is ignored.
    write_file(home + "/.quellmoth/custom_tools.json", "{\"faketool\":{\"enabled\":false},}");
    EXPECT_EQ(probe(line("faketool", "faketool --version", "")),
              "{\"faketool\":{\"installed\":true,\"version\":\"faketool 1.2.3\"}}");
}

TEST(ToolsPure, NamesInterpretersAndShell) {
    for (const char *ok : {"gh", "a", "aws-cli", "node_1.2", "9x"})
        EXPECT_TRUE(tools_name_valid(ok));
    for (const char *bad : {"", "-x", ".x", "a b", "a/b", "a$"})
        EXPECT_FALSE(tools_name_valid(bad));
    EXPECT_FALSE(tools_name_valid(std::string(64, 'a').c_str()));
    EXPECT_TRUE(tools_is_interpreter("python3"));
    EXPECT_FALSE(tools_is_interpreter("python4"));

    tools_set_shell("/bin/sh");
    char out[16];
    EXPECT_EQ(tools_run_shell("printf 'a\\001b\\tc\\n\\n  '; exit 3", 5000, out, sizeof out), 3);
    EXPECT_STREQ(out, "a b\tc");
    EXPECT_EQ(tools_run_shell("yes | head -c 100000", 5000, out, sizeof out), 0);
    EXPECT_EQ(std::strlen(out), 15u) << "cut to the buffer, the rest read and dropped";
    EXPECT_EQ(tools_run_shell("echo err >&2", 5000, out, sizeof out), 0);
    EXPECT_STREQ(out, "err");
    // A time-out kills the whole group: the background child goes too.
    char pidfile[] = "/tmp/qlm-pid-XXXXXX";
    close(mkstemp(pidfile));
    EXPECT_EQ(tools_run_shell((std::string("sleep 30 & echo $! > ") + pidfile + "; wait").c_str(),
                              1500, out, sizeof out),
              -1);
    const std::string pid_text = read_file(pidfile);
    ASSERT_FALSE(pid_text.empty());
    const pid_t child = std::stoi(pid_text);
    for (int i = 0; i < 100 && alive(child); i++) usleep(20000);
    EXPECT_FALSE(alive(child));
    unlink(pidfile);
    tools_set_shell("");
    EXPECT_EQ(tools_run_shell("true", 1000, out, sizeof out), -1);
}
