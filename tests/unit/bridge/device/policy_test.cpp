// The device policy: parsing and its reasons, the path check after resolution, and the
// subcommand's file, all against a throw-away home folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "bridge/device/policy.h"
#include "tests/unit/bridge/run_fixture.h"
#include "tests/unit/bridge/temp_home.h"

namespace fs = std::filesystem;

namespace {

void write_file(const std::string &path, const std::string &text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void load_policy(const TempHome &home, const std::string &text) {
    write_file(home.config_dir() + "/policy.json", text);
    policy_load();
}

TEST(Policy, NoFileAllowsEverything) {
    TempHome home;
    policy_load();
    EXPECT_FALSE(policy_get()->present);
    EXPECT_TRUE(policy_allows_path("/etc/passwd"));
    EXPECT_TRUE(policy_allows_path("relative/path"));
    EXPECT_EQ(policy_default_cwd(), nullptr);
}

TEST(Policy, ParseReasons) {
    TempHome home;
    fs::create_directories(home / "w");
    struct Case {
        std::string text;
        std::string reason;  // empty: usable
        int count;
        int jail;
    } cases[] = {
        {R"({"workspaces":["~/w"]})", "", 1, 1},
        {" {\n\t\"jail\": false, \"workspaces\": [] }\r\n", "", 0, 0},
        {R"({"workspaces":[]})", "", 0, 1},
        {R"({"workspaces":["~/w","~/w"]})", "", 2, 1},
        {R"({"workspaces":["~/w"]} x)", "not a single well-formed JSON document", 0, 1},
        {R"({"workspaces":["~/w"],})", "not a single well-formed JSON document", 0, 1},
        {"", "not a single well-formed JSON document", 0, 1},
        {R"({"jail":true})", "\"workspaces\" array missing", 0, 1},
        {R"({"jail":1,"workspaces":[]})", "\"jail\" must appear once, true/false", 0, 1},
        {R"({"jail":true,"jail":true,"workspaces":[]})", "\"jail\" must appear once, true/false", 0,
         1},
        {R"({"workspaces":"~/w"})", "\"workspaces\" must appear once, an array", 0, 1},
        {R"({"workspaces":[],"workspaces":[]})", "\"workspaces\" must appear once, an array", 0, 1},
        {R"({"workspaces":[],"extra":1})", "unknown key in policy", 0, 1},
        {R"({"workspaces":[1]})", "\"workspaces\" entries must be strings", 0, 1},
        {R"({"workspaces":[""]})", "bad workspace string", 0, 1},
        {R"({"workspaces":["/w\u0000/x"]})", "bad workspace string", 0, 1},
        {R"({"workspaces":["~/.config"]})", "a workspace overlaps the quellmoth config dir", 0, 1},
        {R"({"workspaces":["~/.config/quellmoth/sub"]})",
         "a workspace overlaps the quellmoth config dir", 0, 1},
        {R"({"workspaces":["~"]})", "a workspace overlaps the quellmoth config dir", 0, 1},
        {"[]", "\"workspaces\" array missing", 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        load_policy(home, c.text);
        const policy_state *p = policy_get();
        EXPECT_TRUE(p->present);
        EXPECT_EQ(p->unusable, c.reason.empty() ? 0 : 1);
        EXPECT_EQ(p->reason, c.reason);
        if (c.reason.empty()) {
            EXPECT_EQ(p->count, c.count);
            EXPECT_EQ(p->jail, c.jail);
        }
    }
    std::string many = R"({"workspaces":[)";
    for (int i = 0; i < 33; i++)
        many += std::string(i ? "," : "") + "\"/tmp/w" + std::to_string(i) + "\"";
    load_policy(home, many + "]}");
    EXPECT_STREQ(policy_get()->reason, "too many workspaces");
    load_policy(home, R"({"workspaces":[")" + std::string(1024, 'a') + "\"]}");
    EXPECT_STREQ(policy_get()->reason, "bad workspace string");
}

TEST(Policy, FileSizeLimit) {
    TempHome home;
    std::string body = R"({"workspaces":[]})";
    load_policy(home, body + std::string(65536 - body.size(), ' '));
    EXPECT_EQ(policy_get()->unusable, 0);
    load_policy(home, body + std::string(65537 - body.size(), ' '));
    EXPECT_STREQ(policy_get()->reason, "cannot read policy file (or > 64 KiB)");
}

TEST(Policy, UnreadableFileDeniesEverything) {
    TempHome home;
    fs::create_directories(home.config_dir());
    ASSERT_EQ(mkfifo((home.config_dir() + "/policy.json").c_str(), 0600), 0);
    policy_load();  // must not wait for a writer
    EXPECT_STREQ(policy_get()->reason, "cannot read policy file (or > 64 KiB)");
    EXPECT_FALSE(policy_allows_path("/tmp"));
    char buf[512];
    EXPECT_EQ(
        std::string(policy_denial_text("/tmp", buf, sizeof buf)),
        "device policy is unusable (cannot read policy file (or > 64 KiB)) \xE2\x80\x94 fix " +
            home.config_dir() + "/policy.json on that machine");
}

TEST(Policy, PathCheck) {
    TempHome home;
    fs::create_directories(home / "w/src");
    fs::create_directories(home / "workshop");
    fs::create_directories(home / "outside");
    fs::create_symlink(home / "outside", home / "w/link-out");
    fs::create_symlink(home / "w/src", home / "w-alias");
    load_policy(home, R"({"workspaces":["~/w"]})");
    ASSERT_EQ(policy_get()->unusable, 0) << policy_get()->reason;
    const std::string w = home / "w";
    struct Case {
        std::string path;
        bool allowed;
    } cases[] = {
        {w, true},
        {w + "/", true},
        {w + "/src", true},
        {w + "/src/new-file.txt", true},
        {w + "/missing/dir/../file", true},
        {w + "/./src/../src", true},
        {"~/w/src", true},
        {"~", false},
        {home / "w-alias/x", true},  // a link from outside into the workspace
        {home / "workshop", false},
        {w + "shop/src", false},
        {"w/src", false},  // relative, although it would resolve inside
        {"./w", false},
        {"", false},
        {w + "/..", false},
        {w + "/src/../../outside", false},
        {w + "/missing/../../outside", false},
        {w + "/link-out", false},
        {w + "/link-out/file", false},
        {home / "W", false},  // case matters on Linux
    };
    for (const Case &c : cases) {
        EXPECT_EQ(policy_allows_path(c.path.c_str()), c.allowed) << c.path;
    }
    EXPECT_STREQ(policy_default_cwd(), w.c_str());
    char buf[1024];
    EXPECT_EQ(std::string(policy_denial_text("/etc", buf, sizeof buf)),
              "device policy denies access to /etc \xE2\x80\x94 allow it on that machine with: "
              "quellmoth-bridge policy add \"/etc\"");
}

TEST(Policy, RootWorkspaceAllowsEverythingBelow) {
    TempHome home;
    load_policy(home, R"({"workspaces":["/usr"]})");
    EXPECT_TRUE(policy_allows_path("/usr/bin"));
    EXPECT_FALSE(policy_allows_path("/usrx"));
    EXPECT_FALSE(policy_allows_path("/etc"));
}

TEST(Policy, EmptyWorkspaceListDeniesAll) {
    TempHome home;
    load_policy(home, R"({"workspaces":[]})");
    EXPECT_FALSE(policy_allows_path("/"));
    EXPECT_EQ(policy_default_cwd(), nullptr);
}

TEST(Policy, OpenIsGuarded) {
    TempHome home;
    fs::create_directories(home / "w");
    write_file(home / "outside.txt", "secret");
    fs::create_symlink(home / "outside.txt", home / "w/leak");
    load_policy(home, R"({"workspaces":["~/w"]})");
    errno = 0;
    EXPECT_EQ(policy_open((home / "outside.txt").c_str(), O_RDONLY, 0), -1);
    EXPECT_EQ(errno, EACCES);
    EXPECT_EQ(policy_open((home / "w/leak").c_str(), O_RDONLY, 0), -1);
    EXPECT_EQ(errno, EACCES);
    // A dangling link to outside: creating through it would write outside the workspace.
    fs::create_symlink(home / "created-outside", home / "w/dangling");
    EXPECT_EQ(policy_open((home / "w/dangling").c_str(), O_WRONLY | O_CREAT, 0600), -1);
    EXPECT_FALSE(fs::exists(home / "created-outside"));
    int fd = policy_open((home / "w/new.txt").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    close(fd);
    EXPECT_TRUE(fs::exists(home / "w/new.txt"));
}

TEST(Policy, ResolveCollapsesAndExpands) {
    TempHome home;
    policy_load();
    char buf[1024];
    ASSERT_EQ(policy_resolve_path("~/a/./b/../c", buf, sizeof buf), 0);
    EXPECT_EQ(std::string(buf), home / "a/c");
    ASSERT_EQ(policy_resolve_path("rel/../x", buf, sizeof buf), 0);
    EXPECT_EQ(std::string(buf), home / "x");
    ASSERT_EQ(policy_resolve_path("/../..", buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "/");
    EXPECT_EQ(policy_resolve_path(("/" + std::string(1100, 'a')).c_str(), buf, sizeof buf), -1);
}

int run_policy(std::initializer_list<const char *> words, std::string *out = nullptr,
               std::string *err = nullptr) {
    std::vector<std::string> store(words.begin(), words.end());
    std::vector<char *> argv;
    for (auto &s : store) argv.push_back(s.data());
    argv.push_back(nullptr);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int code = cmd_policy(static_cast<int>(store.size()), argv.data());
    std::string o = testing::internal::GetCapturedStdout();
    std::string e = testing::internal::GetCapturedStderr();
    if (out) *out = o;
    if (err) *err = e;
    return code;
}

TEST(PolicyCommand, InitAddListAndFileFormat) {
    TempHome home;
    fs::create_directories(home / "a");
    fs::create_directories(home / "b \"q\"");
    std::string out, err;
    EXPECT_EQ(run_policy({"policy", "list"}, &out), 0);
    EXPECT_EQ(out, "no device policy \xE2\x80\x94 backend has full user access\n");

    // The home folder holds the config folder: refused as the default workspace.
    EXPECT_EQ(run_policy({"policy", "init"}), 1);
    fs::create_directories(home / "proj");
    fs::current_path(home / "proj");
    EXPECT_EQ(run_policy({"policy", "init"}, &out), 0);  // the current folder
    fs::current_path(home.path());
    const std::string file = home.config_dir() + "/policy.json";
    EXPECT_EQ(out,
              "policy: " + file + "\n  " + home.path() + "/proj\nrestart the bridge to apply\n");
    EXPECT_EQ(fs::status(home.config_dir()).permissions() & fs::perms::all, fs::perms::owner_all);

    EXPECT_EQ(run_policy({"policy", "init"}, nullptr, &err), 1);
    EXPECT_EQ(err, "policy already exists at " + file + " (use `policy add`)\n");
    // init with paths on an existing policy adds them.
    EXPECT_EQ(run_policy({"policy", "init", "a"}), 0);
    EXPECT_EQ(run_policy({"policy", "add", "~/b \"q\"", "a"}), 0);  // a again: kept once
    EXPECT_EQ(read_file(file), "{\n  \"jail\": true,\n  \"workspaces\": [\n    \"" + home.path() +
                                   "/proj\",\n    \"" + home.path() + "/a\",\n    \"" +
                                   home.path() + "/b \\\"q\\\"\"\n  ]\n}\n");
    EXPECT_FALSE(fs::exists(file + ".tmp"));

    EXPECT_EQ(run_policy({"policy", "list"}, &out), 0);
    EXPECT_EQ(out, file + " (jail: on)\n  " + home.path() + "/proj\n  " + home.path() + "/a\n  " +
                       home.path() + "/b \"q\"\n");
    policy_load();
    EXPECT_EQ(policy_get()->count, 3);
    EXPECT_EQ(policy_get()->unusable, 0);
}

TEST(PolicyCommand, RefusalsAndUsage) {
    TempHome home;
    std::string out, err;
    EXPECT_EQ(run_policy({"policy", "add", "/tmp"}, nullptr, &err), 1);
    EXPECT_EQ(err, "no policy yet \xE2\x80\x94 run `quellmoth-bridge policy init` first\n");
    EXPECT_EQ(run_policy({"policy", "add"}, nullptr, &err), 2);
    EXPECT_EQ(err, "Usage: quellmoth-bridge policy init [PATH...] | add PATH... | list\n");
    EXPECT_EQ(run_policy({"policy", "frobnicate"}), 2);
    EXPECT_EQ(run_policy({"policy", "--help"}, &out), 0);
    EXPECT_EQ(out.rfind("Usage: quellmoth-bridge policy init [PATH...] | add PATH... | list\n", 0),
              0u);
    EXPECT_NE(out.find("(Linux 6.2+/macOS) jails every\nshell it spawns so nothing under $HOME "
                       "outside them is reachable.\n"),
              std::string::npos)
        << out;

    // The config folder's parent holds the credentials: refused, nothing written.
    EXPECT_EQ(run_policy({"policy", "init", "~/.config"}, nullptr, &err), 1);
    EXPECT_EQ(err, "error: " + home.path() +
                       "/.config overlaps the quellmoth config dir (credentials, this policy)\n");
    EXPECT_FALSE(fs::exists(home.config_dir() + "/policy.json"));

    write_file(home.config_dir() + "/policy.json", "{");
    EXPECT_EQ(run_policy({"policy", "list"}, nullptr, &err), 1);
    EXPECT_EQ(err, "error: " + home.config_dir() +
                       "/policy.json is unusable: not a single well-formed JSON document\n");
    EXPECT_EQ(run_policy({"policy", "add", "/tmp"}), 1);
    EXPECT_EQ(read_file(home.config_dir() + "/policy.json"), "{");
}

TEST(PolicyCommand, XdgConfigHomeIsHonoured) {
    TempHome home;
    setenv("XDG_CONFIG_HOME", (home / "xdg").c_str(), 1);
    fs::create_directories(home / "w");
    EXPECT_EQ(run_policy({"policy", "init", "w"}), 0);
    EXPECT_TRUE(fs::exists(home / "xdg/quellmoth/policy.json"));
    EXPECT_EQ(run_policy({"policy", "add", "xdg"}), 1);  // contains the config folder
}

}  // namespace

namespace {

// What the dispatcher makes of the policy for a run's working folder.
TEST(Policy, RunsOutsideTheWorkspacesAreDenied) {
    TempHome home;
    run_fixture run;  // starts without a policy: load one after it
    fs::create_directories(home / "w");
    fs::create_directories(home / "other");
    load_policy(home, R"({"workspaces":["~/w"]})");
    const std::string cmd = R"(,"cmdB64":"dHJ1ZQ==")";  // true
    run.dispatch(R"({"type":"run","blockId":"b1","cwd":")" + (home / "other") + "\"" + cmd + "}");
    ASSERT_EQ(run.frames.size(), 1u);
    EXPECT_EQ(run.frames[0].code, "POLICY_DENIED");
    EXPECT_EQ(run.frames[0].block_id, "b1");
    EXPECT_EQ(run.frames[0].message,
              "device policy denies access to " + (home / "other") +
                  " \xE2\x80\x94 allow it on that machine with: quellmoth-bridge policy add \"" +
                  (home / "other") + "\"");

    load_policy(home, "{");
    run.frames.clear();
    run.dispatch(R"({"type":"run","blockId":"b2")" + cmd + "}");
    ASSERT_EQ(run.frames.size(), 1u);
    EXPECT_EQ(run.frames[0].code, "POLICY_DENIED");
    EXPECT_EQ(
        run.frames[0].message,
        "device policy is unusable (not a single well-formed JSON document) \xE2\x80\x94 fix " +
            home.config_dir() + "/policy.json on that machine");
}

}  // namespace
