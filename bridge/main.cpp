#include "bridge/main.h"

#include <cstdio>
#include <cstring>

static const char *const BRIDGE_VERSION = "d1d7fa9";

int bridge_main(int argc, char **argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--version") == 0 || std::strcmp(argv[1], "-v") == 0 ||
                      std::strcmp(argv[1], "version") == 0)) {
        std::printf("%s\n", BRIDGE_VERSION);
        return 0;
    }
    std::fprintf(stderr, "error: this build of quellmoth-bridge only answers --version\n");
    return 1;
}
