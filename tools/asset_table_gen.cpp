// Build-time generator of the embedded web UI: compresses every file below a folder with
// brotli and writes a table indexed by a perfect hash of the URL paths.
//
//   asset_table_gen <folder> <output prefix> <table name> [--quality N] [--key N]
//
// writes <prefix>.cpp (the records and the index) and <prefix>.bin (the compressed blocks, one
// per distinct file content, which the .cpp assembles into read-only data).
#include <brotli/encode.h>
#include <dirent.h>
#include <sys/random.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "context/phf.h"

namespace {

using quellmoth::context::kPhfKeysPerPair;
using quellmoth::context::phf_hash;
using quellmoth::context::phf_slot;
using quellmoth::context::PhfHashes;

struct File {
    std::string url_path;
    std::string disk_path;
};

void list_files(const std::string &root, const std::string &rel, std::vector<File> &out) {
    DIR *d = opendir((root + rel).c_str());
    if (!d) {
        std::fprintf(stderr, "asset_table_gen: cannot open %s%s\n", root.c_str(), rel.c_str());
        std::exit(1);
    }
    while (dirent *e = readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        const std::string child = rel + "/" + name;
        struct stat st {};
        if (stat((root + child).c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            list_files(root, child, out);
        } else if (S_ISREG(st.st_mode)) {
            out.push_back({child, root + child});
        }
    }
    closedir(d);
}

std::string read_all(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    if (!in.good() && !in.eof()) {
        std::fprintf(stderr, "asset_table_gen: cannot read %s\n", path.c_str());
        std::exit(1);
    }
    return ss.str();
}

std::string compress(const std::string &data, int quality) {
    size_t size = BrotliEncoderMaxCompressedSize(data.size());
    if (size == 0) size = data.size() + 1024;
    std::string out(size, '\0');
    if (!BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, data.size(),
                               reinterpret_cast<const uint8_t *>(data.data()), &size,
                               reinterpret_cast<uint8_t *>(out.data()))) {
        std::fprintf(stderr, "asset_table_gen: brotli failed\n");
        std::exit(1);
    }
    out.resize(size);
    return out;
}

struct Index {
    uint64_t key = 0;
    std::vector<std::pair<uint32_t, uint32_t>> displacements;
    std::vector<size_t> slot_of;  // per key
};

// Compress-hash-displace: buckets of keys sharing g, largest first, each given the first
// (d1, d2) that puts all its keys in free slots.
std::optional<Index> try_build(const std::vector<std::string> &keys, uint64_t key) {
    const uint32_t n = static_cast<uint32_t>(keys.size());
    const uint32_t nb = (n + kPhfKeysPerPair - 1) / kPhfKeysPerPair;
    std::vector<PhfHashes> hashes;
    for (const auto &k : keys) hashes.push_back(phf_hash(key, k));
    std::vector<std::vector<size_t>> buckets(nb);
    for (size_t i = 0; i < n; ++i) buckets[hashes[i].g % nb].push_back(i);
    std::vector<uint32_t> order(nb);
    for (uint32_t i = 0; i < nb; ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](uint32_t a, uint32_t b) { return buckets[a].size() > buckets[b].size(); });
    Index idx;
    idx.key = key;
    idx.displacements.assign(nb, {0, 0});
    idx.slot_of.assign(n, 0);
    std::vector<bool> taken(n, false);
    std::vector<uint32_t> trial;
    for (uint32_t b : order) {
        if (buckets[b].empty()) continue;
        bool placed = false;
        for (uint32_t d1 = 0; d1 < n && !placed; ++d1) {
            for (uint32_t d2 = 0; d2 < n && !placed; ++d2) {
                trial.clear();
                bool ok = true;
                for (size_t k : buckets[b]) {
                    const uint32_t s = phf_slot(hashes[k], d1, d2, n);
                    if (taken[s] || std::find(trial.begin(), trial.end(), s) != trial.end()) {
                        ok = false;
                        break;
                    }
                    trial.push_back(s);
                }
                if (!ok) continue;
                for (size_t j = 0; j < buckets[b].size(); ++j) {
                    taken[trial[j]] = true;
                    idx.slot_of[buckets[b][j]] = trial[j];
                }
                idx.displacements[b] = {d1, d2};
                placed = true;
            }
        }
        if (!placed) return std::nullopt;
    }
    return idx;
}

uint64_t random_key() {
    uint64_t k = 0;
    if (getrandom(&k, sizeof k, 0) != sizeof k) {
        std::fprintf(stderr, "asset_table_gen: no randomness\n");
        std::exit(1);
    }
    return k;
}

std::string c_string(const std::string &s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7f || c == '?') {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\%03o", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

void write_file(const std::string &path, const std::string &data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << data;
    if (!out.good()) {
        std::fprintf(stderr, "asset_table_gen: cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 4) {
        std::fprintf(stderr,
                     "usage: asset_table_gen <folder> <output prefix> <table name> "
                     "[--quality N] [--key N]\n");
        return 2;
    }
    const std::string root = argv[1];
    const std::string prefix = argv[2];
    const std::string name = argv[3];
    int quality = 9;
    std::optional<uint64_t> fixed_key;
    for (int i = 4; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--quality") == 0) quality = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--key") == 0) fixed_key = std::strtoull(argv[i + 1], nullptr, 0);
    }

    std::vector<File> files;
    list_files(root, "", files);
    std::sort(files.begin(), files.end(),
              [](const File &a, const File &b) { return a.url_path < b.url_path; });

    // Identical files share one compressed block.
    std::string blob;
    std::map<std::string, std::pair<size_t, size_t>> block_of_content;
    std::vector<std::pair<size_t, size_t>> block_of_file;
    for (const auto &f : files) {
        const std::string content = read_all(f.disk_path);
        auto it = block_of_content.find(content);
        if (it == block_of_content.end()) {
            const std::string packed = compress(content, quality);
            it =
                block_of_content.emplace(content, std::make_pair(blob.size(), packed.size())).first;
            blob += packed;
        }
        block_of_file.push_back(it->second);
    }

    std::vector<std::string> keys;
    for (const auto &f : files) keys.push_back(f.url_path);
    std::optional<Index> idx;
    if (!keys.empty()) {
        for (int attempt = 0; attempt < 1000 && !idx; ++attempt) {
            idx = try_build(keys, fixed_key && attempt == 0 ? *fixed_key : random_key());
        }
        if (!idx) {
            std::fprintf(stderr, "asset_table_gen: no perfect hash found\n");
            return 1;
        }
    }

    const std::string symbol = name + "_blob";
    std::vector<size_t> file_in_slot(files.size());
    for (size_t i = 0; i < files.size(); ++i) file_in_slot[idx->slot_of[i]] = i;

    std::ostringstream cpp;
    cpp << "// Generated by tools/asset_table_gen from " << root << "; do not edit.\n"
        << "#include \"context/asset_table.h\"\n\n"
        << "extern \"C\" const unsigned char " << symbol << "[];\n"
        << "// The compressed blocks, assembled in from the .bin beside this file.\n"
        << "__asm__(\".section .rodata\\n.global " << symbol << "\\n.type " << symbol
        << ", @object\\n.balign 16\\n"
        << symbol << ":\\n.incbin \\\"" << prefix << ".bin\\\"\\n.byte 0\\n.size " << symbol
        << ", . - " << symbol << "\\n.previous\\n\");\n\n"
        << "namespace quellmoth::context {\nnamespace {\n\n";
    if (files.empty()) {
        cpp << "}  // namespace\n\nextern const WebAssetTable " << name << ";\n"
            << "const WebAssetTable " << name << " = {nullptr, 0, nullptr, 0, 0};\n\n"
            << "}  // namespace quellmoth::context\n";
    } else {
        cpp << "const WebAsset kAssets[] = {\n";
        for (size_t slot = 0; slot < files.size(); ++slot) {
            const size_t i = file_in_slot[slot];
            cpp << "    {" << c_string(files[i].url_path) << ", " << files[i].url_path.size()
                << ", " << symbol << " + " << block_of_file[i].first << ", "
                << block_of_file[i].second << "},\n";
        }
        cpp << "};\n\nconst uint32_t kDisplacements[][2] = {\n";
        for (const auto &[d1, d2] : idx->displacements)
            cpp << "    {" << d1 << ", " << d2 << "},\n";
        cpp << "};\n\n}  // namespace\n\n"
            << "extern const WebAssetTable " << name << ";\n"
            << "const WebAssetTable " << name << " = {kAssets, " << files.size()
            << ", kDisplacements, " << idx->displacements.size() << ", " << idx->key << "ULL};\n\n"
            << "}  // namespace quellmoth::context\n";
    }

    write_file(prefix + ".bin", blob);
    write_file(prefix + ".cpp", cpp.str());
    std::printf("asset_table_gen: %zu files, %zu blocks, %zu compressed bytes\n", files.size(),
                block_of_content.size(), blob.size());
    return 0;
}
