// exe_main: picks the role from the first argument. The bridge roles never touch GTK or
// WebKit; only the application role opens the private application library beside us.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "src/bridge_ffi.h"
#include "src/parent_death.h"
#include "src/role.h"

namespace {

constexpr const char *kAppLibrary = "libquellmoth-app.so";
constexpr const char *kAppEntry = "quellmoth_run_app";
// Set by the updater (platform/updater/install.h) for the one start that tries a new install.
constexpr const char *kStartProbeEnvVar = "QUELLMOTH_UPDATE_PROBE";

std::string exe_dir() {
    std::string self = quellmoth::bridge_argv0();
    const auto slash = self.rfind('/');
    if (slash == std::string::npos) return ".";
    return self.substr(0, slash);
}

int run_app() {
    const std::string path = exe_dir() + "/" + kAppLibrary;
    void *lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        std::fprintf(stderr, "quellmoth: cannot load the application library: %s\n", dlerror());
        return 1;
    }
    using entry_fn = int (*)(int, char **);
    auto entry = reinterpret_cast<entry_fn>(dlsym(lib, kAppEntry));
    if (!entry) {
        std::fprintf(stderr, "quellmoth: %s has no %s\n", path.c_str(), kAppEntry);
        return 1;
    }
    // The updater's first start of a new install: it starts and loads its library, no more.
    if (const char *probe = std::getenv(kStartProbeEnvVar); probe && *probe) return 0;
    return entry(0, nullptr);
}

int exe_main(int argc, char **argv) {
    std::vector<std::string> args;
    args.reserve(static_cast<size_t>(argc));
    for (int i = 0; i < argc; ++i) {
        std::string a = argv[i] ? argv[i] : "";
        // An argument that is not text stops the process before any role is chosen.
        if (!quellmoth::utf8_valid(a)) std::_Exit(101);
        args.push_back(std::move(a));
    }
    const auto role = quellmoth::pick_role(args);
    if (role == quellmoth::Role::Bridge) quellmoth::end_with_parent_app();
    if (role != quellmoth::Role::App) {
        const auto forwarded = quellmoth::forwarded_args(role, args);
        return quellmoth::run_bridge(forwarded, argv + (args.size() - forwarded.size()));
    }
    return run_app();
}

}  // namespace

int main(int argc, char **argv) {
    return exe_main(argc, argv);
}
