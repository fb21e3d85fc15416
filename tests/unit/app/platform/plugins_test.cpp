// The framework's plugins over the in-memory backend: the drop scope of the file-system
// commands, the opener's URL scope and restart.
#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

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
    return fake::granted_context(
        {"plugin:fs|stat", "plugin:fs|read_file", "plugin:fs|exists", "plugin:fs|lstat",
         "plugin:fs|read_dir", "plugin:fs|read_text_file", "plugin:opener|open_url",
         "plugin:opener|reveal_item_in_dir", "plugin:process|restart", "plugin:fs|watch"});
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
    EXPECT_EQ(call(app, "plugin:fs|watch", {{"paths", {t / "loose.txt"}}}).error(),
              "plugin:fs|watch is not supported on this platform");
}

// exists and lstat see a link as a link and a missing file as missing; read_dir lists a dropped
// folder without following its links; read_text_file answers text. Outside the drop, all refuse.
TEST(FsPlugin, ExistsLstatReadDirAndReadTextAnswerInsideTheDropOnly) {
    TempTree t;
    Builder b;
    b.plugin(plugins::fs_plugin());
    fake::FakeApp app(std::move(b), plugin_context());
    ASSERT_TRUE(app.start());
    app.state<FsScope>().allow(t / "a/b");
    const std::string d = fs::canonical(t.root / "a/b").string();
    EXPECT_EQ(call(app, "plugin:fs|exists", {{"path", d + "/inner/doc.txt"}}).value(), true);
    EXPECT_EQ(call(app, "plugin:fs|exists", {{"path", d + "/inner/none.txt"}}).value(), false);
    EXPECT_EQ(call(app, "plugin:fs|exists", {{"path", d + "/none/none.txt"}}).value(), false);
    auto link = call(app, "plugin:fs|lstat", {{"path", d + "/link.txt"}});
    ASSERT_TRUE(link.ok()) << link.error();
    EXPECT_EQ(link.value()["isSymlink"], true);
    EXPECT_EQ(link.value()["isFile"], false);
    auto list = call(app, "plugin:fs|read_dir", {{"path", d}});
    ASSERT_TRUE(list.ok()) << list.error();
    std::map<std::string, std::string> kinds;
    for (const auto &e : list.value())
        kinds[e["name"]] = e["isSymlink"] ? "link" : e["isDirectory"] ? "dir" : "file";
    EXPECT_EQ(kinds, (std::map<std::string, std::string>{
                         {"escape", "link"}, {"inner", "dir"}, {"link.txt", "link"}}));
    EXPECT_EQ(call(app, "plugin:fs|read_text_file", {{"path", d + "/inner/doc.txt"}}).value(),
              "inside");
    TempTree::write(t.root / "a/b/bin.dat", std::string("\xff\xfe", 2));
    EXPECT_FALSE(call(app, "plugin:fs|read_text_file", {{"path", d + "/bin.dat"}}).ok());
    for (const std::string &p :
         std::vector<std::string>{d + "/escape/secret.txt", t / "outside/secret.txt",
                                  d + "/../bc/sibling.txt", std::string("inner/doc.txt")}) {
        // Refused, or false for a path through a link (which is not followed): never true.
        const auto there = call(app, "plugin:fs|exists", {{"path", p}});
        EXPECT_TRUE(!there.ok() || there.value() == false) << p;
        EXPECT_FALSE(call(app, "plugin:fs|lstat", {{"path", p}}).ok()) << p;
        EXPECT_FALSE(call(app, "plugin:fs|read_text_file", {{"path", p}}).ok()) << p;
    }
    EXPECT_FALSE(call(app, "plugin:fs|read_dir", {{"path", d + "/escape"}}).ok());
    EXPECT_FALSE(call(app, "plugin:fs|read_dir", {{"path", (t.root / "outside").string()}}).ok());
}

std::string read_all(int fd) {
    std::string out;
    char buf[256];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    ::close(fd);
    return out;
}

// A folder of the dropped tree swapped for a link to the outside after the scope check: a plain
// open with O_NOFOLLOW still follows it (only its last component is guarded), the open beneath
// the root does not, by either method.
TEST(OpenBeneath, AFolderSwappedForALinkLeadsNowhere) {
    TempTree t;
    const std::string root = fs::canonical(t.root / "a/b").string();
    const std::string checked = root + "/inner/doc.txt";
    fs::create_directories(t.root / "outside/inner");
    TempTree::write(t.root / "outside/inner/doc.txt", "outside");
    fs::rename(t.root / "a/b/inner", t.root / "a/b/moved");
    fs::create_symlink(t.root / "outside/inner", t.root / "a/b/inner");

    const int plain = ::open(checked.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    ASSERT_GE(plain, 0);
    EXPECT_EQ(read_all(plain), "outside");  // the hole
    for (auto method : {OpenMethod::Best, OpenMethod::OpenatChain}) {
        errno = 0;
        EXPECT_EQ(open_beneath(root, checked, O_RDONLY, method), -1);
        // openat2 names the link; the chain finds no folder where the link is.
        EXPECT_EQ(errno, method == OpenMethod::Best ? ELOOP : ENOTDIR);
        // The root's own components are held to the same: a link above the file's folder.
        EXPECT_EQ(open_beneath(t.root.string() + "/a", t.root.string() + "/a/b/inner/doc.txt",
                               O_RDONLY, method),
                  -1);
        const int fd = open_beneath(root, root + "/moved/doc.txt", O_RDONLY, method);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(read_all(fd), "inside");
        const int self = open_beneath(root, root, O_PATH | O_DIRECTORY, method);
        EXPECT_GE(self, 0);
        ::close(self);
        errno = 0;
        EXPECT_EQ(open_beneath(root, t.root.string() + "/a/bc/sibling.txt", O_RDONLY, method), -1);
        EXPECT_EQ(errno, EXDEV);
    }
}

// The same swap racing the plugin's reads: no read ever returns the outside file's bytes.
TEST(FsPlugin, ReadsRacingAFolderSwapNeverLeaveTheDroppedFolder) {
    TempTree t;
    fs::create_directories(t.root / "outside/inner");
    TempTree::write(t.root / "outside/inner/doc.txt", "outside");
    fs::create_symlink(t.root / "outside/inner", t.root / "swap-link");
    fs::create_directories(t.root / "swap-dir");
    Builder b;
    b.plugin(plugins::fs_plugin());
    fake::FakeApp app(std::move(b), plugin_context());
    ASSERT_TRUE(app.start());
    app.state<FsScope>().allow(t / "a/b");
    std::atomic<bool> stop{false};
    // Flips a/b/inner between the real folder and a link to the outside, atomically each time.
    std::thread swapper([&] {
        const fs::path inner = t.root / "a/b/inner";
        const fs::path real_aside = t.root / "real-aside";
        while (!stop) {
            fs::rename(inner, real_aside);
            fs::create_symlink(t.root / "outside/inner", inner);
            fs::remove(inner);
            fs::rename(real_aside, inner);
        }
    });
    int inside = 0, outside = 0;
    for (int i = 0; i < 3000; ++i) {
        auto r = call(app, "plugin:fs|read_file", {{"path", t / "a/b/inner/doc.txt"}});
        if (!r) continue;
        gsize n = 0;
        guchar *raw = g_base64_decode(r.value().get<std::string>().c_str(), &n);
        const std::string text(reinterpret_cast<char *>(raw), n);
        g_free(raw);
        (text == "outside" ? outside : inside)++;
    }
    stop = true;
    swapper.join();
    EXPECT_EQ(outside, 0);
    EXPECT_GT(inside, 0);
}

// A FIFO in a dropped folder is refused at once; it used to hold a blocking thread until a
// writer came (forever).
TEST(FsPlugin, OnlyRegularFilesAreRead) {
    TempTree t;
    const std::string fifo = t / "a/b/pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    Builder b;
    b.plugin(plugins::fs_plugin());
    fake::FakeApp app(std::move(b), plugin_context());
    ASSERT_TRUE(app.start());
    app.state<FsScope>().allow(t / "a/b");
    EXPECT_EQ(call(app, "plugin:fs|read_file", {{"path", fifo}}).error(),
              "failed to read file at path: " + fifo + ": not a regular file");
    auto info = call(app, "plugin:fs|stat", {{"path", fifo}});
    ASSERT_TRUE(info.ok()) << info.error();
    EXPECT_EQ(info.value()["isFile"], false);
    EXPECT_EQ(call(app, "plugin:fs|read_file", {{"path", t / "a/b/inner"}}).error(),
              "failed to read file at path: " + (t / "a/b/inner") + ": not a regular file");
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
