// The offline decoder's library (pocketsphinx with sphinxbase, and the BLAS and LAPACK they
// pull in), opened the first time someone listens: the application starts without it, so a
// start that never listens neither maps nor relocates it.
#pragma once

#include <pocketsphinx.h>
#include <sphinxbase/err.h>

#include <string>

namespace quellmoth::platform::speech {

// The decoder's entry points that the recogniser calls.
struct Sphinx {
    decltype(&::cmd_ln_init) cmd_ln_init;
    decltype(&::cmd_ln_free_r) cmd_ln_free_r;
    decltype(&::err_set_logfp) err_set_logfp;
    decltype(&::ps_args) ps_args;
    decltype(&::ps_init) ps_init;
    decltype(&::ps_free) ps_free;
    decltype(&::ps_start_utt) ps_start_utt;
    decltype(&::ps_process_raw) ps_process_raw;
    decltype(&::ps_end_utt) ps_end_utt;
    decltype(&::ps_get_hyp) ps_get_hyp;
    decltype(&::ps_get_in_speech) ps_get_in_speech;
};

// The library's entry points, opened once for the process's lifetime; null with `error` set
// when the library or one of them is missing.
const Sphinx *sphinx(std::string &error);

}  // namespace quellmoth::platform::speech
