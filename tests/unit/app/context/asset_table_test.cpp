#include <brotli/encode.h>
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <set>
#include <sstream>

#include "context/asset_table.h"
#include "context/phf.h"
#include "platform/assets.h"

namespace quellmoth::context {
extern const WebAssetTable fixture_asset_table;
}

namespace {

using quellmoth::context::asset_get;
using quellmoth::context::asset_lookup;
using quellmoth::context::EmbeddedAssets;
using quellmoth::context::fixture_asset_table;
using quellmoth::context::WebAsset;
using quellmoth::context::WebAssetTable;
using quellmoth::platform::Bytes;

std::string read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void walk(const std::string &root, const std::string &rel, std::set<std::string> &out) {
    DIR *d = opendir((root + rel).c_str());
    ASSERT_NE(d, nullptr);
    while (dirent *e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        struct stat st {};
        stat((root + rel + "/" + name).c_str(), &st);
        if (S_ISDIR(st.st_mode)) {
            walk(root, rel + "/" + name, out);
        } else {
            out.insert(rel + "/" + name);
        }
    }
    closedir(d);
}

std::string text(const Bytes &b) {
    return {b.begin(), b.end()};
}

TEST(AssetTable, EveryFileOfTheTreeIsFoundInItsOwnSlotAndDecodesToItsContent) {
    std::set<std::string> files;
    walk(FIXTURE_DIR, "", files);
    ASSERT_EQ(fixture_asset_table.count, files.size());
    EXPECT_EQ(fixture_asset_table.displacement_count, (files.size() + 4) / 5);
    std::set<const WebAsset *> slots;
    for (const auto &path : files) {
        const WebAsset *a = asset_lookup(fixture_asset_table, path);
        ASSERT_NE(a, nullptr) << path;
        EXPECT_EQ(std::string(a->asset_path, a->asset_path_size), path);
        slots.insert(a);
        auto content = asset_get(fixture_asset_table, path);
        ASSERT_TRUE(content) << path;
        EXPECT_EQ(text(*content), read_file(FIXTURE_DIR + path)) << path;
    }
    EXPECT_EQ(slots.size(), files.size());
}

TEST(AssetTable, IdenticalFilesShareOneBlock) {
    const WebAsset *index = asset_lookup(fixture_asset_table, "/index.html");
    const WebAsset *shell = asset_lookup(fixture_asset_table, "/_shell.html");
    ASSERT_TRUE(index && shell);
    EXPECT_EQ(index->brotli_data, shell->brotli_data);
}

TEST(AssetTable, PathsCompareByteForByte) {
    for (const char *p :
         {"/INDEX.html", "index.html", "/index.html/", "/index.htm", "", "/", "/assets"}) {
        EXPECT_EQ(asset_lookup(fixture_asset_table, p), nullptr) << p;
        EXPECT_FALSE(asset_get(fixture_asset_table, p)) << p;
    }
}

TEST(AssetTable, EmptyTableAnswersNone) {
    const WebAssetTable empty{nullptr, 0, nullptr, 0, 0};
    EXPECT_EQ(asset_lookup(empty, "/index.html"), nullptr);
}

std::string compress(const std::string &data) {
    size_t size = BrotliEncoderMaxCompressedSize(data.size()) + 16;
    std::string out(size, '\0');
    EXPECT_TRUE(BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, data.size(),
                                      reinterpret_cast<const uint8_t *>(data.data()), &size,
                                      reinterpret_cast<uint8_t *>(out.data())));
    out.resize(size);
    return out;
}

// A one-record table: every path hashes to slot 0, so only the comparison decides.
std::optional<Bytes> get_single(const std::string &stored) {
    static const uint32_t disps[1][2] = {{0, 0}};
    const WebAsset record{"/x.js", 5, reinterpret_cast<const uint8_t *>(stored.data()),
                          static_cast<uint32_t>(stored.size())};
    const WebAssetTable table{&record, 1, disps, 1, 42};
    EXPECT_EQ(asset_lookup(table, "/y.js"), nullptr);
    return asset_get(table, "/x.js");
}

TEST(AssetTable, CorruptDataBehavesAsAbsent) {
    // Larger than one 4 KiB buffer, so the streaming path is exercised both ways.
    std::string content;
    for (int i = 0; i < 3000; ++i) content += "line " + std::to_string(i) + "\n";
    const std::string good = compress(content);
    ASSERT_TRUE(get_single(good));
    EXPECT_EQ(text(*get_single(good)), content);

    EXPECT_FALSE(get_single("not brotli at all, just text"));
    EXPECT_FALSE(get_single(good.substr(0, good.size() / 2)));  // cut short
    EXPECT_FALSE(get_single(good + "trailing"));
    std::string flipped = good;
    flipped[flipped.size() / 2] ^= 0x55;
    auto r = get_single(flipped);
    EXPECT_TRUE(!r || text(*r) != content);  // never the original passed off as intact
}

TEST(AssetTable, ServedThroughTheFrameworkWithFallbacks) {
    const EmbeddedAssets assets(fixture_asset_table);
    const std::string index = read_file(std::string(FIXTURE_DIR) + "/index.html");
    struct Case {
        const char *request;
        const char *key;
        const char *mime;
    } cases[] = {
        {"/", "/index.html", "text/html"},
        {"", "/index.html", "text/html"},
        {"/index.html/", "/index.html", "text/html"},
        {"/board", "/index.html", "text/html"},       // a route of the page
        {"/INDEX.HTML", "/index.html", "text/html"},  // not found, falls back
        {"/about", "/about.html", "text/html"},       // "<path>.html"
        {"/docs", "/docs/index.html", "text/html"},   // "<path>/index.html"
        {"/docs/", "/docs/index.html", "text/html"},
        {"/assets/app.js", "/assets/app.js", "text/javascript"},
        {"/assets/app%2Ejs", "/assets/app.js", "text/javascript"},  // percent-decoded
        {"/assets/app.css", "/assets/app.css", "text/css"},
        {"/assets/blob.bin", "/assets/blob.bin", "application/octet-stream"},
        {"/.well-known/site.txt", "/.well-known/site.txt", "text/plain"},
        {"/empty.txt", "/empty.txt", "text/plain"},
    };
    for (const auto &c : cases) {
        auto r = quellmoth::platform::resolve_asset(assets, c.request);
        ASSERT_TRUE(r) << c.request;
        EXPECT_EQ(r->key, c.key) << c.request;
        EXPECT_EQ(r->mime, c.mime) << c.request;
    }
    EXPECT_EQ(text(quellmoth::platform::resolve_asset(assets, "/board")->bytes), index);
}

}  // namespace
