// The file-system writes over the in-memory backend and a real folder: what a page writes lands
// inside the dropped folder, and no path, link or swapped folder leads a write out of it.
#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "platform/fake/fake_app.h"
#include "platform/fake/ipc_call.h"
#include "platform/fs_scope.h"
#include "platform/plugins/builtin.h"

namespace {

using namespace quellmoth::platform;
namespace fs = std::filesystem;

// A dropped folder (drop/) with a link out of it, a link to a file outside, a link to a folder
// inside it, and the outside beside it.
struct Tree {
    fs::path top;
    std::string drop;
    Tree() {
        char tmpl[] = "/tmp/qm-write.XXXXXX";
        top = fs::canonical(mkdtemp(tmpl));
        drop = (top / "drop").string();
        fs::create_directories(top / "drop/inner");
        fs::create_directories(top / "dropped-not");
        fs::create_directories(top / "outside");
        put(top / "drop/inner/doc.txt", "inside");
        put(top / "outside/secret.txt", "secret");
        put(top / "loose.txt", "loose");
        fs::create_symlink(top / "outside", top / "drop/escape");
        fs::create_symlink(top / "outside/secret.txt", top / "drop/link.txt");
        fs::create_symlink(top / "drop/inner", top / "drop/inlink");
        fs::create_symlink(top / "drop", top / "alias");
    }
    ~Tree() { fs::remove_all(top); }
    static void put(const fs::path &p, const std::string &text) { std::ofstream(p) << text; }
    static std::string get(const fs::path &p) {
        std::ifstream in(p);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Every entry below the top with its kind and a file's bytes: what "nothing written" means.
    std::map<std::string, std::string> snapshot() const {
        std::map<std::string, std::string> out;
        for (const auto &e : fs::recursive_directory_iterator(top)) {
            const auto p = e.path();
            if (e.is_symlink())
                out[p] = "link " + fs::read_symlink(p).string();
            else if (e.is_directory())
                out[p] = "dir";
            else
                out[p] = get(p);
        }
        return out;
    }
};

Context write_context() {
    std::vector<std::string> granted;
    for (const char *c : {"write_file", "write_text_file", "mkdir", "remove", "rename", "truncate",
                          "copy_file", "read_file", "open"})
        granted.push_back(std::string("plugin:fs|") + c);
    return fake::granted_context(granted);
}

struct WriteApp {
    fake::FakeApp app;
    explicit WriteApp(const std::vector<std::string> &dropped)
        : app(
              [] {
                  Builder b;
                  b.plugin(plugins::fs_plugin());
                  return b;
              }(),
              write_context()) {
        EXPECT_TRUE(app.start());
        for (const auto &d : dropped) app.state<FsScope>().allow(d);
    }
    CommandResult call(const std::string &cmd, Json args) {
        return fake::ipc_call(app, "plugin:fs|" + cmd, {"main", true, true}, std::move(args));
    }
};

std::string base64(const std::string &bytes) {
    gchar *text = g_base64_encode(reinterpret_cast<const guchar *>(bytes.data()), bytes.size());
    std::string out(text);
    g_free(text);
    return out;
}

TEST(FsWrite, WritesCreateRenameTruncateCopyAndRemoveInsideTheDroppedFolder) {
    Tree t;
    WriteApp w({t.drop, (t.top / "loose.txt").string()});
    const std::string d = t.drop;
    auto ok = [&](const std::string &cmd, Json args) {
        auto r = w.call(cmd, args);
        EXPECT_TRUE(r.ok()) << cmd << " " << args.dump() << ": " << r.error();
    };
    ok("write_file", {{"path", d + "/bytes.bin"}, {"data", base64(std::string("a\0b", 3))}});
    EXPECT_EQ(Tree::get(d + "/bytes.bin"), std::string("a\0b", 3));
    ok("write_file", {{"path", d + "/array.bin"}, {"data", {104, 105}}});
    EXPECT_EQ(Tree::get(d + "/array.bin"), "hi");
    ok("write_text_file", {{"path", d + "/inner/doc.txt"}, {"data", "rewritten"}});
    ok("write_text_file",
       {{"path", d + "/inner/doc.txt"}, {"data", "+more"}, {"options", {{"append", true}}}});
    EXPECT_EQ(Tree::get(d + "/inner/doc.txt"), "rewritten+more");
    EXPECT_EQ(
        w.call("write_text_file",
               {{"path", d + "/inner/doc.txt"}, {"data", "x"}, {"options", {{"createNew", true}}}})
            .error(),
        "failed to write file at path: " + d + "/inner/doc.txt: File exists (os error 17)");
    EXPECT_FALSE(
        w.call("write_text_file",
               {{"path", d + "/missing.txt"}, {"data", "x"}, {"options", {{"create", false}}}})
            .ok());
    // The dropped file itself is written in place.
    ok("write_text_file", {{"path", (t.top / "loose.txt").string()}, {"data", "tight"}});
    EXPECT_EQ(Tree::get(t.top / "loose.txt"), "tight");

    ok("mkdir", {{"path", d + "/new"}});
    EXPECT_FALSE(w.call("mkdir", {{"path", d + "/new"}}).ok());
    ok("mkdir", {{"path", d + "/deep/er/est"}, {"options", {{"recursive", true}}}});
    EXPECT_TRUE(fs::is_directory(d + "/deep/er/est"));
    ok("rename", {{"oldPath", d + "/array.bin"}, {"newPath", d + "/deep/er/moved.bin"}});
    EXPECT_EQ(Tree::get(d + "/deep/er/moved.bin"), "hi");
    ok("truncate", {{"path", d + "/deep/er/moved.bin"}, {"len", 1}});
    EXPECT_EQ(Tree::get(d + "/deep/er/moved.bin"), "h");
    ok("copy_file", {{"fromPath", d + "/inner/doc.txt"}, {"toPath", d + "/new/copy.txt"}});
    EXPECT_EQ(Tree::get(d + "/new/copy.txt"), "rewritten+more");

    // A recursive remove takes links away as links: what they point at stays.
    fs::create_symlink(t.top / "outside", d + "/deep/er/out");
    ok("remove", {{"path", d + "/deep"}, {"options", {{"recursive", true}}}});
    EXPECT_FALSE(fs::exists(d + "/deep"));
    EXPECT_EQ(Tree::get(t.top / "outside/secret.txt"), "secret");
    EXPECT_FALSE(w.call("remove", {{"path", d + "/new"}}).ok());  // not empty, not recursive
    ok("remove", {{"path", d + "/new/copy.txt"}});
    ok("remove", {{"path", d + "/new"}});
    // A link in the dropped folder may be removed (the link, not its file).
    ok("remove", {{"path", d + "/link.txt"}});
    EXPECT_EQ(Tree::get(t.top / "outside/secret.txt"), "secret");
    // The dropped paths themselves stay: their folder was not dropped.
    EXPECT_FALSE(w.call("remove", {{"path", d}, {"options", {{"recursive", true}}}}).ok());
    EXPECT_FALSE(w.call("rename", {{"oldPath", d}, {"newPath", d + "-moved"}}).ok());
    EXPECT_TRUE(fs::is_directory(d));
    // The handle commands are not built.
    EXPECT_EQ(w.call("open", {{"path", d + "/bytes.bin"}}).error(),
              "plugin:fs|open is not supported on this platform");
}

// Each hostile path, given to every write as its target, is refused and nothing anywhere in the
// tree changes.
TEST(FsWrite, HostilePathsAreRefusedWithNothingWritten) {
    Tree t;
    WriteApp w({t.drop});
    const std::string d = t.drop, top = t.top.string();
    const std::vector<std::string> hostile = {
        d + "/../outside/new.txt",              // climbing out
        d + "/inner/../../outside/x.txt",       // climbing out from below
        d + "/./inner/x.txt",                   // a "." part
        "drop/inner/x.txt",                     // relative
        top + "/outside/new.txt",               // outside, absolute
        top + "/dropped-not/new.txt",           // beside the dropped folder
        d + "-sibling/new.txt",                 // a name that starts like the dropped folder
        d + "/escape/new.txt",                  // a linked folder leading out
        d + "/escape/secret.txt",               // an outside file through a linked folder
        d + "/inlink/x.txt",                    // a link even to a folder inside
        top + "/alias/inner/x.txt",             // the dropped folder by a linked name
        d + std::string("/inner/x\0.txt", 14),  // a NUL
        "/",                                    // the root of everything
    };
    const auto before = t.snapshot();
    for (const auto &p : hostile) {
        const Json calls[][2] = {
            {"write_file", {{"path", p}, {"data", base64("pwned")}}},
            {"write_text_file", {{"path", p}, {"data", "pwned"}}},
            {"write_text_file", {{"path", p}, {"data", "pwned"}, {"options", {{"append", true}}}}},
            {"mkdir", {{"path", p}}},
            {"mkdir", {{"path", p + "/deeper"}, {"options", {{"recursive", true}}}}},
            {"truncate", {{"path", p}}},
            {"remove", {{"path", p}, {"options", {{"recursive", true}}}}},
            {"rename", {{"oldPath", d + "/inner/doc.txt"}, {"newPath", p}}},
            {"rename", {{"oldPath", p}, {"newPath", d + "/taken.txt"}}},
            {"copy_file", {{"fromPath", d + "/inner/doc.txt"}, {"toPath", p}}},
        };
        for (const auto &[cmd, args] : calls) {
            auto r = w.call(cmd.get<std::string>(), args);
            EXPECT_FALSE(r.ok()) << cmd << " " << args.dump() << " was allowed";
        }
    }
    // A link as the last part is not followed either: its file is neither written nor cut.
    const std::string link = d + "/link.txt";
    for (const auto &[cmd, args] : std::vector<std::pair<std::string, Json>>{
             {"write_file", {{"path", link}, {"data", base64("pwned")}}},
             {"write_text_file", {{"path", link}, {"data", "pwned"}}},
             {"truncate", {{"path", link}}},
             {"mkdir", {{"path", link + "/deeper"}, {"options", {{"recursive", true}}}}},
             {"copy_file", {{"fromPath", d + "/inner/doc.txt"}, {"toPath", link}}}}) {
        EXPECT_FALSE(w.call(cmd, args).ok()) << cmd << " " << args.dump() << " was allowed";
    }
    EXPECT_EQ(t.snapshot(), before);
    EXPECT_EQ(Tree::get(t.top / "outside/secret.txt"), "secret");
}

// A folder of the dropped tree flipped between itself and a link to the outside while the page
// writes into it: no write ever lands outside.
TEST(FsWrite, WritesRacingAFolderSwapNeverLeaveTheDroppedFolder) {
    Tree t;
    fs::create_directories(t.top / "outside/inner");
    WriteApp w({t.drop});
    std::atomic<bool> stop{false};
    std::thread swapper([&] {
        const fs::path inner = t.top / "drop/inner", aside = t.top / "aside";
        while (!stop) {
            fs::rename(inner, aside);
            fs::create_symlink(t.top / "outside/inner", inner);
            fs::remove(inner);
            fs::rename(aside, inner);
        }
    });
    int written = 0;
    for (int i = 0; i < 2000; ++i) {
        const std::string name = "/inner/n" + std::to_string(i % 50);
        written += w.call("write_text_file", {{"path", t.drop + name}, {"data", "x"}}).ok();
        // Not recursive: that would make a new inner/ while the real one is aside.
        w.call("mkdir", {{"path", t.drop + name + "d"}});
    }
    stop = true;
    swapper.join();
    EXPECT_TRUE(fs::is_empty(t.top / "outside/inner"));
    EXPECT_GT(written, 0);
}

}  // namespace
