// The framework's plugins over the in-memory backend: the drop scope of the file-system
// commands, the opener's URL scope and restart.
#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/fake/fake_app.h"
#include "platform/fake/ipc_call.h"
#include "platform/fs_scope.h"
#include "platform/plugins/builtin.h"

namespace {

using namespace quellmoth::platform;
namespace fs = std::filesystem;

struct TempTree {
    fs::path root;
    TempTree() {
        char tmpl[] = "/tmp/qm-scope.XXXXXX";
        root = mkdtemp(tmpl);
        fs::create_directories(root / "a/b/inner");
        fs::create_directories(root / "a/bc");
        fs::create_directories(root / "outside");
        write(root / "a/b/inner/doc.txt", "inside");
        write(root / "a/bc/sibling.txt", "sibling");
        write(root / "outside/secret.txt", "secret");
        write(root / "loose.txt", "loose");
        fs::create_symlink(root / "outside", root / "a/b/escape");
        fs::create_symlink(root / "outside/secret.txt", root / "a/b/link.txt");
    }
    ~TempTree() { fs::remove_all(root); }
    static void write(const fs::path &p, const std::string &text) { std::ofstream(p) << text; }
    std::string operator/(const char *rel) const { return (root / rel).string(); }
};

TEST(FsScope, OnlyDroppedPathsAndWhatLiesBelowADroppedFolderAreInside) {
    TempTree t;
    FsScope scope;
    scope.allow(t / "a/b");
    scope.allow(t / "loose.txt");
    scope.allow(t / "no/such/file");  // cannot be resolved: not added
    EXPECT_EQ(scope.allowed().size(), 2u);
    struct Case {
        std::string path;
        bool inside;
    } cases[] = {
        {t / "a/b", true},
        {t / "a/b/inner/doc.txt", true},
        {t / "a/b/./inner/../inner/doc.txt", true},
        {t / "loose.txt", true},
        {t / "a/bc/sibling.txt", false},  // a sibling whose name starts the same
        {t / "a/bc", false},
        {t / "a/b/../bc/sibling.txt", false},  // out by ..
        {t / "a/b/../../outside/secret.txt", false},
        {t / "a/b/escape/secret.txt", false},  // a link inside pointing out
        {t / "a/b/link.txt", false},
        {t / "a", false},
        {t / "outside/secret.txt", false},
        {"a/b/inner/doc.txt", false},  // relative
        {t / "a/b/inner/missing.txt", false},
        {"", false},
    };
    for (const auto &c : cases) {
        auto r = scope.check(c.path);
        EXPECT_EQ(r.ok(), c.inside) << c.path;
        if (!r) {
            EXPECT_EQ(r.error(), "forbidden path: " + c.path);
        }
    }
    EXPECT_TRUE(path_within("/", "/etc"));
    EXPECT_FALSE(path_within("/a/b", "/a/bc"));
    EXPECT_TRUE(path_within("/a/b", "/a/b/c"));
}

Context plugin_context() {
    return fake::granted_context({"plugin:fs|stat", "plugin:fs|read_file", "plugin:opener|open_url",
                                  "plugin:opener|reveal_item_in_dir", "plugin:process|restart",
                                  "plugin:fs|write_file"});
}

CommandResult call(fake::FakeApp &app, const std::string &cmd, Json args = Json::object()) {
    return fake::ipc_call(app, cmd, {"main", true, true}, std::move(args));
}

TEST(FsPlugin, StatAndReadAnswerForDroppedFilesAndRefuseTheRest) {
    TempTree t;
    Builder b;
    b.plugin(plugins::fs_plugin());
    fake::FakeApp app(std::move(b), plugin_context());
    ASSERT_TRUE(app.start());
    EXPECT_EQ(call(app, "plugin:fs|read_file", {{"path", t / "loose.txt"}}).error(),
              "forbidden path: " + (t / "loose.txt"));
    app.state<FsScope>().allow(t / "loose.txt");
    app.state<FsScope>().allow(t / "a/b");

    auto info = call(app, "plugin:fs|stat", {{"path", t / "loose.txt"}});
    ASSERT_TRUE(info.ok()) << info.error();
    EXPECT_EQ(info.value()["isFile"], true);
    EXPECT_EQ(info.value()["size"], 5);
    auto dir = call(app, "plugin:fs|stat", {{"path", t / "a/b/inner"}});
    ASSERT_TRUE(dir.ok());
    EXPECT_EQ(dir.value()["isDirectory"], true);

    auto bytes = call(app, "plugin:fs|read_file", {{"path", t / "a/b/inner/doc.txt"}});
    ASSERT_TRUE(bytes.ok()) << bytes.error();
    gsize n = 0;
    guchar *raw = g_base64_decode(bytes.value().get<std::string>().c_str(), &n);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(raw), n), "inside");
    g_free(raw);
    EXPECT_FALSE(call(app, "plugin:fs|read_file", {{"path", t / "a/b/link.txt"}}).ok());
    EXPECT_FALSE(call(app, "plugin:fs|read_file", {{"path", t / "a/b/inner"}}).ok());
    EXPECT_EQ(call(app, "plugin:fs|write_file", {{"path", t / "loose.txt"}}).error(),
              "plugin:fs|write_file is not supported on this platform");
}

TEST(OpenerPlugin, OpensOnlyTheFourSchemesAndRevealsAbsolutePaths) {
    std::vector<std::string> opened, revealed;
    Builder b;
    b.plugin(plugins::opener_plugin(
        {[&](const std::string &url) {
             opened.push_back(url);
             return Status{};
         },
         [&](const std::vector<std::string> &paths, std::function<void(Status)> done) {
             revealed = paths;
             done({});
         }}));
    fake::FakeApp app(std::move(b), plugin_context());
    ASSERT_TRUE(app.start());
    for (const char *url : {"https://x.test/", "http://x.test/", "mailto:a@b.c", "tel:123"})
        EXPECT_TRUE(call(app, "plugin:opener|open_url", {{"url", url}}).ok()) << url;
    for (const char *url : {"file:///etc/passwd", "javascript:alert(1)", "ftp://x.test/", "x"})
        EXPECT_EQ(call(app, "plugin:opener|open_url", {{"url", url}}).error(),
                  std::string("Not allowed to open url ") + url);
    EXPECT_EQ(opened.size(), 4u);
    EXPECT_TRUE(call(app, "plugin:opener|reveal_item_in_dir", {{"paths", {"/tmp/a.zip"}}}).ok());
    EXPECT_EQ(revealed, std::vector<std::string>{"/tmp/a.zip"});
    EXPECT_FALSE(call(app, "plugin:opener|reveal_item_in_dir", {{"paths", {"a.zip"}}}).ok());
}

TEST(ProcessPlugin, RestartRunsTheExitHooksThenExecsWithTheGivenArguments) {
    std::vector<std::string> order;
    Builder b;
    b.plugin(plugins::process_plugin([&] {
        order.push_back("args");
        return std::vector<std::string>{"/usr/bin/quellmoth", "-w", "."};
    }));
    fake::FakeApp app(std::move(b), plugin_context(), [&](App &, const RunEvent &e) {
        if (e.kind == RunEventKind::Exit) order.push_back("exit hook");
    });
    ASSERT_TRUE(app.start());
    call(app, "plugin:process|restart");
    EXPECT_EQ(order, (std::vector<std::string>{"args", "exit hook"}));
    ASSERT_TRUE(app.exec_args);
    EXPECT_EQ(*app.exec_args, (std::vector<std::string>{"/usr/bin/quellmoth", "-w", "."}));
    EXPECT_EQ(app.exit_code, 1);  // the fake's exec fails, so the process would end
}

}  // namespace
