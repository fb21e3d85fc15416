#pragma once
// Test data kept in the repository (tests/vectors), so that a clone tests on its own.
#include <fstream>
#include <sstream>
#include <string>

inline std::string testdata_path(const std::string &name) {
    return std::string(QUELLMOTH_TESTDATA) + "/" + name;
}

inline std::string read_text_file(const std::string &path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}
