// The entry of libquellmoth-app.so, opened by the executable in the application role. Nothing
// thrown inside may cross into the executable.
#include <cstdio>
#include <exception>

#include "src/lib/run_app.h"

extern "C" __attribute__((visibility("default"))) int quellmoth_run_app(int, char **) {
    try {
        return quellmoth::lib::run_app();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "error while running the application: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "error while running the application\n");
    }
    return 1;
}
