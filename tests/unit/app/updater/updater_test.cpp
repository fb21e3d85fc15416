// The updater against a loopback feed: versions, minisign signatures (the stand-in's fixtures
// and, where the minisign tool is installed, signatures made by it), and download and install
// into a temporary install tree laid out as `cmake --install` lays it out.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "feed_server.h"
#include "install_tree.h"
#include "platform/updater/install.h"
#include "platform/updater/updater.h"

namespace fs = std::filesystem;
using namespace quellmoth::platform;
using namespace quellmoth::platform::updater;

TEST(Semver, ParsesAndOrders) {
    EXPECT_FALSE(parse_version("1.2"));
    EXPECT_FALSE(parse_version("1.02.3"));
    EXPECT_FALSE(parse_version("1.2.3-"));
    EXPECT_FALSE(parse_version("1.2.x"));
    EXPECT_EQ(parse_version("v0.9.64")->text(), "0.9.64");
    EXPECT_EQ(parse_version("1.0.0-rc.1+build.5")->text(), "1.0.0-rc.1");
    // Each pair is in ascending order.
    const char *ordered[][2] = {{"0.9.63", "0.9.64"},
                                {"0.9.64", "0.10.0"},
                                {"0.10.0", "1.0.0"},
                                {"1.0.0-alpha", "1.0.0"},
                                {"1.0.0-alpha", "1.0.0-alpha.1"},
                                {"1.0.0-alpha.2", "1.0.0-alpha.10"},
                                {"1.0.0-alpha.10", "1.0.0-beta"},
                                {"1.0.0-9", "1.0.0-a"}};
    for (const auto &p : ordered) {
        EXPECT_LT(compare_versions(v(p[0]), v(p[1])), 0) << p[0] << " < " << p[1];
        EXPECT_GT(compare_versions(v(p[1]), v(p[0])), 0) << p[1] << " > " << p[0];
    }
    EXPECT_EQ(compare_versions(v("1.2.3+a"), v("v1.2.3")), 0);
}

TEST(Minisign, FixturesVerifyOnlyUnderTheirKey) {
    const auto key = parse_minisign_key(FeedServer::fixture("test-key.pub.b64"));
    ASSERT_TRUE(key) << key.error();
    EXPECT_EQ(key_id_text(key->key_id), "596B2B6B0B70D167");
    // The file text and its bare key line name the same key.
    EXPECT_EQ(parse_minisign_key(FeedServer::fixture("test-key.pub"))->public_key, key->public_key);
    const std::string pkg = std::string(UPDATE_FIXTURES) + "/quellmoth-update.tar.gz";
    const std::string tampered = std::string(UPDATE_FIXTURES) + "/quellmoth-tampered.tar.gz";
    const auto sig =
        parse_minisign_signature(FeedServer::fixture("quellmoth-update.tar.gz.minisig"));
    ASSERT_TRUE(sig) << sig.error();
    EXPECT_TRUE(sig->prehashed);
    EXPECT_TRUE(minisign_verify_file(*key, *sig, pkg));
    EXPECT_EQ(minisign_verify_file(*key, *sig, tampered).error(), "signature verification failed");

    const auto other =
        parse_minisign_signature(FeedServer::fixture("quellmoth-update.other.tar.gz.minisig"));
    EXPECT_EQ(minisign_verify_file(*key, *other, pkg).error(),
              "signature key id 1A8D1AFBBE82F4EB does not match the public key's id "
              "596B2B6B0B70D167");

    // The trusted comment is covered by the global signature.
    auto altered = *sig;
    altered.trusted_comment += "x";
    EXPECT_EQ(minisign_verify_file(*key, altered, pkg).error(),
              "signature verification failed: the trusted comment was altered");

    EXPECT_FALSE(parse_minisign_key("untrusted comment: x\nnot base64!\n"));
    EXPECT_FALSE(parse_minisign_signature("untrusted comment: x\n"));
}

// Signatures made by the minisign tool itself, in both of its forms.
TEST(Minisign, AcceptsSignaturesOfTheMinisignTool) {
    if (access("/usr/bin/minisign", X_OK) != 0) GTEST_SKIP() << "minisign is not installed";
    TempDir dir;
    const std::string d = dir.path.string();
    write_file(dir.path / "payload", "some bytes to sign\n");
    ASSERT_EQ(
        system(("/usr/bin/minisign -G -W -p " + d + "/k.pub -s " + d + "/k.key >/dev/null 2>&1")
                   .c_str()),
        0);
    ASSERT_EQ(system(("/usr/bin/minisign -S -s " + d + "/k.key -m " + d + "/payload -x " + d +
                      "/hashed.sig >/dev/null 2>&1")
                         .c_str()),
              0);
    ASSERT_EQ(system(("/usr/bin/minisign -S -l -s " + d + "/k.key -m " + d + "/payload -x " + d +
                      "/legacy.sig >/dev/null 2>&1")
                         .c_str()),
              0);
    std::ifstream kin(dir.path / "k.pub");
    std::stringstream ks;
    ks << kin.rdbuf();
    const auto k = parse_minisign_key(ks.str());
    ASSERT_TRUE(k) << k.error();
    for (const char *name : {"hashed.sig", "legacy.sig"}) {
        std::ifstream in(dir.path / name);
        std::stringstream ss;
        ss << in.rdbuf();
        const auto sig = parse_minisign_signature(base64(ss.str()));
        ASSERT_TRUE(sig) << name << ": " << sig.error();
        EXPECT_TRUE(minisign_verify_file(*k, *sig, d + "/payload")) << name;
        write_file(dir.path / "changed", "some bytes to sign!\n");
        EXPECT_FALSE(minisign_verify_file(*k, *sig, d + "/changed")) << name;
    }
}

TEST(UpdaterConfig, FromTheContextWithTheFeedReplacedByTheEnvironment) {
    Context ctx;
    ctx.main_binary_name = "quellmoth";
    ctx.version = {0, 9, 63};
    ctx.plugin_settings["updater"] = {
        {"endpoints", {"https://releases.example/latest/latest.json"}},
        {"pubkey", FeedServer::fixture("test-key.pub.b64")}};
    unsetenv(kEndpointEnvVar);
    auto c = updater_config(ctx);
    ASSERT_TRUE(c) << c.error();
    EXPECT_EQ(c->endpoints,
              std::vector<std::string>{"https://releases.example/latest/latest.json"});
    EXPECT_EQ(c->current.text(), "0.9.63");
    EXPECT_EQ(c->executable, "quellmoth");
    EXPECT_FALSE(c->install_dir.empty());
    setenv(kEndpointEnvVar, "http://127.0.0.1:4000/latest/latest.json", 1);
    EXPECT_EQ(updater_config(ctx)->endpoints,
              std::vector<std::string>{"http://127.0.0.1:4000/latest/latest.json"});
    unsetenv(kEndpointEnvVar);
    ctx.plugin_settings.erase("updater");
    EXPECT_EQ(updater_config(ctx).error(), "the updater is not configured");
}

TEST_F(Install, CheckComparesTheFeedWithTheRunningVersion) {
    server.set_feed(
        R"({"version":"0.9.63","platforms":{"linux-x86_64":{"url":"u","signature":"s"}}})");
    auto same = check_for_update(config);
    ASSERT_TRUE(same) << same.error();
    EXPECT_FALSE(*same);
    server.set_feed(
        R"({"version":"0.9.60","platforms":{"linux-x86_64":{"url":"u","signature":"s"}}})");
    EXPECT_FALSE(*check_for_update(config));
    server.set_feed(R"({"version":"v0.10.0","notes":"n","pub_date":"d",)"
                    R"("platforms":{"linux-x86_64":{"url":"u","signature":"s"}}})");
    auto newer = check_for_update(config);
    ASSERT_TRUE(newer && *newer);
    EXPECT_EQ((*newer)->version.text(), "0.10.0");
    EXPECT_EQ((*newer)->notes, "n");

    server.set_feed(
        R"({"version":"0.10.0","platforms":{"windows-x86_64":{"url":"u","signature":"s"}}})");
    EXPECT_EQ(check_for_update(config).error(), "the update feed has no package for linux-x86_64");
    server.set_feed("<html>");
    EXPECT_EQ(check_for_update(config).error(), "the update feed is not a JSON object");
    config.endpoints = {server.url("/missing.json")};
    EXPECT_NE(check_for_update(config).error().find("status 404"), std::string::npos);
    config.endpoints = {"http://example.com/latest.json"};
    EXPECT_EQ(check_for_update(config).error(),
              "refusing update URL http://example.com/latest.json: only https is allowed");
}

TEST_F(Install, ReplacesTheWholeInstallAndReportsProgress) {
    const auto info = update("/file/quellmoth-update.tar.gz", "quellmoth-update.tar.gz.minisig");
    std::optional<uint64_t> announced;
    uint64_t received = 0;
    bool finished = false;
    // Between the download and the unpacking the package has no name in the download folder,
    // so nobody who may write there can swap it for another once it is verified.
    bool named = true;
    const Status s = download_and_install(
        config, info,
        {[&](std::optional<uint64_t> n) { announced = n; }, [&](uint64_t n) { received += n; },
         [&] {
             finished = received > 0;
             named = !fs::is_empty(config.temp_dir);
         }});
    ASSERT_TRUE(s) << s.error();
    EXPECT_TRUE(finished);
    EXPECT_FALSE(named);
    const auto size = fs::file_size(std::string(UPDATE_FIXTURES) + "/quellmoth-update.tar.gz");
    EXPECT_EQ(announced, size);
    EXPECT_EQ(received, size);
    EXPECT_EQ(installed(), "quellmoth 0.9.64\n");
    std::ifstream lib(app_dir / "libquellmoth-app.so"), res(app_dir / "resources" / "VERSION");
    std::string l, r;
    std::getline(lib, l);
    std::getline(res, r);
    EXPECT_EQ(l, "application library 0.9.64");
    EXPECT_EQ(r, "0.9.64");
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(Install, DownloadWithoutALengthAnnouncesNone) {
    const auto info = update("/chunked/quellmoth-update.tar.gz", "quellmoth-update.tar.gz.minisig");
    std::optional<uint64_t> announced = 1;
    int chunks = 0;
    const Status s = download_and_install(
        config, info,
        {[&](std::optional<uint64_t> n) { announced = n; }, [&](uint64_t) { ++chunks; }, {}});
    ASSERT_TRUE(s) << s.error();
    EXPECT_EQ(announced, std::nullopt);
    EXPECT_GE(chunks, 1);
    EXPECT_EQ(installed(), "quellmoth 0.9.64\n");
}

// Every failure before the swap leaves the old install runnable and nothing behind.
TEST_F(Install, AFailedUpdateLeavesTheOldInstall) {
    struct Case {
        const char *package;
        const char *signature;
        const char *error;
    } cases[] = {
        {"/file/quellmoth-tampered.tar.gz", "quellmoth-update.tar.gz.minisig",
         "signature verification failed"},
        {"/file/quellmoth-update.tar.gz", "quellmoth-update.other.tar.gz.minisig",
         "signature key id 1A8D1AFBBE82F4EB does not match"},
        {"/cut/quellmoth-update.tar.gz", "quellmoth-update.tar.gz.minisig", "download interrupted"},
        {"/file/missing", "quellmoth-update.tar.gz.minisig", "status 404"},
    };
    for (const auto &c : cases) {
        const auto info = update(c.package, c.signature);
        const Status s = download_and_install(config, info, {});
        ASSERT_FALSE(s) << c.package;
        EXPECT_NE(s.error().find(c.error), std::string::npos) << s.error();
        EXPECT_EQ(installed(), "quellmoth 0.9.63\n") << c.package;
        EXPECT_TRUE(leftovers().empty()) << c.package;
    }
}

TEST_F(Install, APackageWithoutTheExecutableIsNotSwappedIn) {
    const std::string pkg = (root.path / "tmp-pkg.tar.gz").string();
    ASSERT_EQ(system(("tar -czf " + pkg + " -C " + app_dir.string() + " resources").c_str()), 0);
    const int fd = open(pkg.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const Status s = install_package(fd, app_dir.string(), "quellmoth", v("0.9.64"));
    close(fd);
    fs::remove(pkg);
    EXPECT_EQ(s.error(), "the update package holds no executable \"quellmoth\"");
    EXPECT_EQ(installed(), "quellmoth 0.9.63\n");
    EXPECT_TRUE(leftovers().empty());
}

// Signed packages that would leave an install that cannot start, or an older one under a newer
// number: refused before the swap, the old install untouched.
TEST_F(Install, ASignedPackageMissingAPartOrOfAnotherVersionIsNotSwappedIn) {
    const fs::perms exe = fs::perms::owner_all;
    const File good_exe{"#!/bin/sh\necho \"quellmoth 0.9.64\"\n", exe};
    const File lib{"application library 0.9.64\n"};
    const File version{"0.9.64\n"};
    struct Case {
        const char *name;
        std::map<std::string, File> files;
        const char *announced;
        const char *error;
    } cases[] = {
        {"no application library",
         {{"quellmoth", good_exe}, {"resources/VERSION", version}},
         "0.9.64",
         "the update package holds no application library \"libquellmoth-app.so\" (or an empty "
         "one)"},
        {"an empty application library",
         {{"quellmoth", good_exe}, {"libquellmoth-app.so", {""}}, {"resources/VERSION", version}},
         "0.9.64",
         "the update package holds no application library \"libquellmoth-app.so\" (or an empty "
         "one)"},
        {"an empty executable",
         {{"quellmoth", {"", exe}}, {"libquellmoth-app.so", lib}, {"resources/VERSION", version}},
         "0.9.64",
         "the update package's executable \"quellmoth\" is empty"},
        {"no resources",
         {{"quellmoth", good_exe}, {"libquellmoth-app.so", lib}},
         "0.9.64",
         "the update package holds no resources/VERSION"},
        {"an older package announced as 9.9.9",
         {{"quellmoth", good_exe}, {"libquellmoth-app.so", lib}, {"resources/VERSION", version}},
         "9.9.9",
         "the update package is version \"0.9.64\", not the announced 9.9.9"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto info = made_update(c.files, c.announced);
        const Status s = download_and_install(config, info, {});
        ASSERT_FALSE(s);
        EXPECT_EQ(s.error(), c.error);
        EXPECT_EQ(installed(), "quellmoth 0.9.63\n");
        EXPECT_TRUE(fs::exists(app_dir / "libquellmoth-app.so"));
        EXPECT_TRUE(leftovers().empty());
    }
    // Beside them, the whole package of the announced version installs.
    const auto info = made_update(
        {{"quellmoth", good_exe}, {"libquellmoth-app.so", lib}, {"resources/VERSION", version}});
    const Status s = download_and_install(config, info, {});
    ASSERT_TRUE(s) << s.error();
    EXPECT_EQ(installed(), "quellmoth 0.9.64\n");
    EXPECT_TRUE(leftovers().empty()) << "the old install goes once the new one has started";
}

TEST_F(Install, ANewVersionThatDoesNotStartIsReplacedByTheOldOne) {
    // Starts as a program would, but its first start (the probe) fails, as a broken library
    // would make it.
    const auto info = made_update({
        {"quellmoth",
         {"#!/bin/sh\nif [ -n \"$QUELLMOTH_UPDATE_PROBE\" ]; then echo 'cannot load the "
          "application library' >&2; exit 1; fi\necho \"quellmoth 0.9.64\"\n",
          fs::perms::owner_all}},
        {"libquellmoth-app.so", {"application library 0.9.64\n"}},
        {"resources/VERSION", {"0.9.64\n"}},
    });
    const Status s = download_and_install(config, info, {});
    ASSERT_FALSE(s);
    EXPECT_EQ(s.error(),
              "the new version did not start: cannot load the application library; the previous "
              "version was put back");
    EXPECT_EQ(installed(), "quellmoth 0.9.63\n");
    std::ifstream lib(app_dir / "libquellmoth-app.so");
    std::string l;
    std::getline(lib, l);
    EXPECT_EQ(l, "application library 0.9.63");
    EXPECT_TRUE(leftovers().empty());
}
