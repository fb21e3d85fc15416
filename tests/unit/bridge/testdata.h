#pragma once
// Where the shared test data lives: beside the repository, also from a linked worktree.
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>

inline std::string testdata_path(const std::string &name) {
    struct stat st;
    for (std::string dir : {std::string(QUELLMOTH_TESTDATA),
                            std::string(QUELLMOTH_SOURCE_DIR) + "/../../shared/testdata"}) {
        const std::string p = dir + "/" + name;
        if (stat(p.c_str(), &st) == 0) return p;
    }
    return std::string(QUELLMOTH_TESTDATA) + "/" + name;
}

inline std::string read_text_file(const std::string &path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}
