#include "platform/speech/sphinx.h"

#include <dlfcn.h>

#include <mutex>

#include "platform/speech/recogniser.h"

namespace quellmoth::platform::speech {
namespace {

// Debian's run-time package of the decoder names the library by this soname.
constexpr const char *kLibrary = "libpocketsphinx.so.3";

struct Loaded {
    Sphinx api{};
    std::string error;
    bool ok = false;
};

template <class Fn>
bool bind(void *lib, const char *name, Fn &slot, std::string &error) {
    // sphinxbase's symbols are found through the decoder's own dependencies.
    slot = reinterpret_cast<Fn>(dlsym(lib, name));
    if (!slot && error.empty()) error = std::string(kLibrary) + " has no " + name;
    return slot != nullptr;
}

Loaded load() {
    Loaded l;
    // Kept open for good: recognisers of later sessions reuse it, and unloading a library
    // with threads of its own in flight is not worth the memory.
    void *lib = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        const char *why = dlerror();
        l.error = std::string("the speech decoder is not installed: ") + (why ? why : kLibrary);
        return l;
    }
    Sphinx &a = l.api;
    std::string &e = l.error;
    bind(lib, "cmd_ln_init", a.cmd_ln_init, e);
    bind(lib, "cmd_ln_free_r", a.cmd_ln_free_r, e);
    bind(lib, "err_set_logfp", a.err_set_logfp, e);
    bind(lib, "ps_args", a.ps_args, e);
    bind(lib, "ps_init", a.ps_init, e);
    bind(lib, "ps_free", a.ps_free, e);
    bind(lib, "ps_start_utt", a.ps_start_utt, e);
    bind(lib, "ps_process_raw", a.ps_process_raw, e);
    bind(lib, "ps_end_utt", a.ps_end_utt, e);
    bind(lib, "ps_get_hyp", a.ps_get_hyp, e);
    bind(lib, "ps_get_in_speech", a.ps_get_in_speech, e);
    l.ok = e.empty();
    // The decoder's log is a running commentary on stderr; its failures reach the caller as
    // our error texts instead.
    if (l.ok) a.err_set_logfp(nullptr);
    return l;
}

std::once_flag g_once;
const Loaded *g_loaded = nullptr;

}  // namespace

const Sphinx *sphinx(std::string &error) {
    std::call_once(g_once, [] { g_loaded = new Loaded(load()); });
    if (!g_loaded->ok) {
        error = g_loaded->error;
        return nullptr;
    }
    return &g_loaded->api;
}

bool sphinx_loaded() {
    void *lib = dlopen(kLibrary, RTLD_NOW | RTLD_NOLOAD);
    if (lib) dlclose(lib);  // the reference RTLD_NOLOAD took
    return lib != nullptr;
}

}  // namespace quellmoth::platform::speech
