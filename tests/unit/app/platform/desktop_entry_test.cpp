#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/plugins/desktop_entry.h"
#include "platform/plugins/scheme_claim.h"

namespace {

using namespace quellmoth::platform::plugins;

const char *kTemplate =
    "[Desktop Entry]\n"
    "Type=Application\n"
    "Name=Quellmoth\n"
    "Exec=quellmoth %u\n"
    "Icon=com.quellmoth.desktop\n"
    "MimeType=x-scheme-handler/quellmoth;\n";

std::string temp_dir() {
    char dir[] = "/tmp/qm-entry-XXXXXX";
    return mkdtemp(dir) ? dir : "";
}

SchemeClaim claim_for(const std::string &exe, const std::string &tmpl = kTemplate) {
    SchemeClaim c;
    c.identifier = "com.quellmoth.desktop";
    c.schemes = {"quellmoth"};
    c.exe = exe;
    c.entry_template = tmpl;
    return c;
}

// Paths with every character the Exec quoting treats specially: the entry written for them
// reads back to the same program, and desktop-file-validate (another parser) accepts it.
TEST(DesktopEntry, TheExecutablesPathSurvivesTheExecQuoting) {
    const std::string dir = temp_dir();
    const char *paths[] = {"/opt/q/quellmoth",    "/home/a b/quellmoth", "/x/\"q\"/quellmoth",
                           "/x/$HOME/quellmoth",  "/x/back\\slash/q",    "/x/100%/quellmoth",
                           "/x/`tick`/quellmoth", "/x/it's/quellmoth",   "/x/a;b#c/quellmoth"};
    for (const std::string path : paths) {
        auto text = claiming_entry(claim_for(path));
        ASSERT_TRUE(text) << text.error();
        const auto exec = desktop_entry_get(*text, "Exec");
        ASSERT_TRUE(exec) << path;
        const auto args = desktop_exec_split(*exec);
        ASSERT_TRUE(args) << *exec;
        EXPECT_EQ(*args, (std::vector<std::string>{path, "%u"})) << *exec;
        const std::string file = dir + "/com.quellmoth.desktop.desktop";
        std::ofstream(file) << *text;
        const std::string check = "desktop-file-validate '" + file + "' >/dev/null 2>&1";
        EXPECT_EQ(std::system(check.c_str()), 0) << path << "\n" << *text;
    }
    std::filesystem::remove_all(dir);
}

TEST(DesktopEntry, TheClaimingEntryChangesOnlyWhatItMust) {
    // The template's arguments stay; the action's own Exec is not the entry's; a scheme the
    // template lacks is added; the icon is the given file.
    auto c = claim_for("/opt/q/quellmoth",
                       "[Desktop Entry]\nName=Q\nExec=quellmoth --flag %u\nMimeType=text/x-q\n"
                       "[Desktop Action open]\nExec=quellmoth --open\n");
    c.icon = "/opt/q/resources/q.svg";
    auto text = claiming_entry(c);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text,
              "[Desktop Entry]\nName=Q\nExec=/opt/q/quellmoth --flag %u\n"
              "MimeType=text/x-q;x-scheme-handler/quellmoth;\nIcon=/opt/q/resources/q.svg\n"
              "[Desktop Action open]\nExec=quellmoth --open\n");
    EXPECT_FALSE(claiming_entry(claim_for("/opt/new\nline/q")));
}

// "claims": the entry starts this very executable for the scheme; "handles": it starts a
// program that is there (another copy, which hands the link on) for the scheme.
TEST(DesktopEntry, AnEntryClaimsWhenItStartsThisExecutableAndHandlesWhenItsProgramIsThere) {
    const std::string dir = temp_dir();
    const std::string exe = dir + "/quellmoth";
    const std::string other = dir + "/other-copy";
    for (const auto &p : {exe, other}) {
        std::ofstream(p) << "#!/bin/sh\n";
        chmod(p.c_str(), 0755);
    }
    ASSERT_EQ(symlink(exe.c_str(), (dir + "/link").c_str()), 0);
    const std::string old_path = std::getenv("PATH");
    setenv("PATH", dir.c_str(), 1);
    struct Case {
        std::string exec, mime;
        bool claims, handles;
    } cases[] = {
        {exe + " %u", "x-scheme-handler/quellmoth;", true, true},
        {dir + "/link %u", "text/plain;x-scheme-handler/quellmoth", true, true},  // through a link
        {"quellmoth %u", "x-scheme-handler/quellmoth;", true, true},              // found on PATH
        {"\"" + exe + "\" %u", "x-scheme-handler/quellmoth;", true, true},
        {other + " %u", "x-scheme-handler/quellmoth;", false, true},  // another copy, there
        {"/opt/elsewhere/quellmoth %u", "x-scheme-handler/quellmoth;", false, false},  // gone
        {exe + " %u", "x-scheme-handler/other;", false, false},
        {other + " %u", "x-scheme-handler/other;", false, false},
        {exe + " %u", "", false, false},
        {"\"" + exe + " %u", "x-scheme-handler/quellmoth;", false, false},  // quote left open
    };
    for (const auto &c : cases) {
        const std::string text = "[Desktop Entry]\nExec=" + c.exec + "\nMimeType=" + c.mime + "\n";
        EXPECT_EQ(entry_claims(text, exe, {"quellmoth"}), c.claims) << text;
        EXPECT_EQ(entry_handles(text, {"quellmoth"}), c.handles) << text;
    }
    // A key of another group does not count.
    const std::string elsewhere = "[Desktop Entry]\nName=Q\n[Other]\nExec=" + exe +
                                  "\nMimeType=x-scheme-handler/quellmoth;\n";
    EXPECT_FALSE(entry_claims(elsewhere, exe, {"quellmoth"}));
    EXPECT_FALSE(entry_handles(elsewhere, {"quellmoth"}));
    setenv("PATH", old_path.c_str(), 1);
    std::filesystem::remove_all(dir);
}

}  // namespace
