#pragma once
// What the updater's tests share: base64, running a program, a temporary folder, and an
// installed tree with a loopback feed in front of it.

#include <gtest/gtest.h>
#include <sodium.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "feed_server.h"
#include "platform/updater/updater.h"

namespace fs = std::filesystem;

inline std::string base64(const std::string &in) {
    static const char *t = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        const unsigned v = (uint8_t)in[i] << 16 | (uint8_t)in[i + 1] << 8 | (uint8_t)in[i + 2];
        out += {t[v >> 18], t[(v >> 12) & 63], t[(v >> 6) & 63], t[v & 63]};
    }
    if (i + 1 == in.size()) {
        const unsigned v = (uint8_t)in[i] << 16;
        out += {t[v >> 18], t[(v >> 12) & 63], '=', '='};
    } else if (i + 2 == in.size()) {
        const unsigned v = (uint8_t)in[i] << 16 | (uint8_t)in[i + 1] << 8;
        out += {t[v >> 18], t[(v >> 12) & 63], t[(v >> 6) & 63], '='};
    }
    return out;
}

inline std::string run(const std::string &cmd) {
    std::string out;
    FILE *p = popen(cmd.c_str(), "r");
    if (p == nullptr) return out;
    char buf[256];
    size_t n = 0;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

inline void write_file(const fs::path &p, const std::string &text,
                       fs::perms mode = fs::perms::owner_all) {
    std::ofstream(p, std::ios::binary) << text;
    fs::permissions(p, mode);
}

inline quellmoth::platform::Version v(const char *text) {
    return *quellmoth::platform::parse_version(text);
}

// A minisign signature ("ED" form) of `data` under the stand-in's test key, which
// tests/backend/fixtures/updates/make-fixtures.mjs derives from the same fixed labels.
inline std::string sign_with_test_key(const std::string &data) {
    if (sodium_init() < 0) return {};
    auto derive = [](const std::string &label, size_t n) {
        unsigned char h[crypto_hash_sha256_BYTES];
        crypto_hash_sha256(h, reinterpret_cast<const unsigned char *>(label.data()), label.size());
        return std::string(reinterpret_cast<char *>(h), n);
    };
    const std::string seed = derive("quellmoth update fixture key test", 32);
    const std::string key_id = derive("quellmoth update fixture key id test", 8);
    unsigned char pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES];
    crypto_sign_seed_keypair(pk, sk, reinterpret_cast<const unsigned char *>(seed.data()));
    unsigned char digest[64];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char *>(data.data()),
                       data.size(), nullptr, 0);
    unsigned char sig[crypto_sign_BYTES];
    crypto_sign_detached(sig, nullptr, digest, sizeof digest, sk);
    const std::string trusted = "timestamp:1765843200\tfile:made.tar.gz\thashed";
    std::string global_input(reinterpret_cast<char *>(sig), sizeof sig);
    global_input += trusted;
    unsigned char global[crypto_sign_BYTES];
    crypto_sign_detached(global, nullptr,
                         reinterpret_cast<const unsigned char *>(global_input.data()),
                         global_input.size(), sk);
    return "untrusted comment: signature from minisign secret key\n" +
           base64("ED" + key_id + std::string(reinterpret_cast<char *>(sig), sizeof sig)) +
           "\ntrusted comment: " + trusted + "\n" +
           base64(std::string(reinterpret_cast<char *>(global), sizeof global)) + "\n";
}

struct TempDir {
    fs::path path;
    TempDir() {
        std::string t = (fs::temp_directory_path() / "qlm-updater-test-XXXXXX").string();
        path = mkdtemp(t.data());
    }
    ~TempDir() { fs::remove_all(path); }
};

// An installed tree as `cmake --install` makes it: P/lib/quellmoth/{quellmoth, the library,
// resources/} and P/bin/quellmoth leading to the executable.
struct Install : ::testing::Test {
    FeedServer server;
    TempDir root;
    fs::path app_dir;
    quellmoth::platform::updater::UpdaterConfig config;

    void SetUp() override {
        app_dir = root.path / "lib" / "quellmoth";
        fs::create_directories(app_dir / "resources");
        fs::create_directories(root.path / "bin");
        write_file(app_dir / "quellmoth", "#!/bin/sh\necho \"quellmoth 0.9.63\"\n");
        write_file(app_dir / "libquellmoth-app.so", "application library 0.9.63\n");
        write_file(app_dir / "resources" / "VERSION", "0.9.63\n");
        fs::create_symlink("../lib/quellmoth/quellmoth", root.path / "bin" / "quellmoth");
        fs::create_directories(root.path / "tmp");
        config.endpoints = {server.url("/feed.json")};
        config.pubkey = FeedServer::fixture("test-key.pub.b64");
        config.current = v("0.9.63");
        config.target = "linux-x86_64";
        config.install_dir = app_dir.string();
        config.executable = "quellmoth";
        config.temp_dir = (root.path / "tmp").string();
    }

    std::string installed() { return run((root.path / "bin" / "quellmoth").string()); }
    // What is left beside the install and in the download folder besides the install itself.
    std::vector<std::string> leftovers() {
        std::vector<std::string> out;
        for (const auto &e : fs::directory_iterator(root.path / "lib"))
            if (e.path().filename() != "quellmoth") out.push_back(e.path().string());
        for (const auto &e : fs::directory_iterator(root.path / "tmp"))
            out.push_back(e.path().string());
        return out;
    }

    quellmoth::platform::updater::UpdateInfo update(const std::string &package_path,
                                                    const std::string &sig_fixture) {
        return update_signed(package_path, FeedServer::fixture(sig_fixture));
    }

    // A package made here from `files` (relative path -> {contents, mode}), signed with the test
    // key and announced as `version`.
    struct File {
        std::string text;
        fs::perms mode = fs::perms::owner_read | fs::perms::owner_write;
    };
    quellmoth::platform::updater::UpdateInfo made_update(const std::map<std::string, File> &files,
                                                         const std::string &version = "0.9.64") {
        TempDir tree;
        for (const auto &[rel, f] : files) {
            fs::create_directories((tree.path / rel).parent_path());
            write_file(tree.path / rel, f.text, f.mode);
        }
        const fs::path pkg = root.path / "made.tar.gz";
        EXPECT_EQ(system(("tar -czf " + pkg.string() + " -C " + tree.path.string() + " .").c_str()),
                  0);
        std::ifstream in(pkg, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        fs::remove(pkg);
        const std::string name = "pkg" + std::to_string(++made_count) + ".tar.gz";
        server.put(name, ss.str());
        return update_signed("/made/" + name, sign_with_test_key(ss.str()), version);
    }
    int made_count = 0;

    quellmoth::platform::updater::UpdateInfo update_signed(const std::string &package_path,
                                                           const std::string &sig_text,
                                                           const std::string &version = "0.9.64") {
        const std::string sig = base64(sig_text);
        server.set_feed(R"({"version":")" + version +
                        R"(","notes":"Fixes","pub_date":"2026-12-16T00:00:00Z",)"
                        R"("platforms":{"linux-x86_64":{"url":")" +
                        server.url(package_path) + R"(","signature":")" + sig + R"("}}})");
        auto found = quellmoth::platform::updater::check_for_update(config);
        EXPECT_TRUE(found) << found.error();
        EXPECT_TRUE(found && *found);
        return **found;
    }
};
