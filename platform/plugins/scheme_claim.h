#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/result.h"

namespace quellmoth::platform::plugins {

// What claiming the link schemes with the desktop needs: the application's identifier (the
// desktop entry is "<identifier>.desktop"), the schemes, the executable links should start,
// the entry to start from (a desktop entry whose Exec names the program by any path) and an
// icon file for it (empty: the entry's own Icon stays).
struct SchemeClaim {
    std::string identifier;
    std::vector<std::string> schemes;
    std::string exe;
    std::string entry_template;
    std::string icon;
    // Per run of a desktop tool. xdg-mime is a shell script of many small programs, run in the
    // background at a low priority: on a busy machine one run takes many seconds.
    std::chrono::milliseconds tool_limit{60000};
    int stop_fd = -1;  // readable: give up at once
};

// The whole of a file, or none when it cannot be read.
std::optional<std::string> read_text(const std::string &path);

// Whether a desktop entry starts `exe` (links resolved, a bare name looked up on PATH) and
// lists "x-scheme-handler/<scheme>" for every scheme in its MimeType.
bool entry_claims(const std::string &text, const std::string &exe,
                  const std::vector<std::string> &schemes);

// Whether a desktop entry starts a program that is there (by any path) and lists
// "x-scheme-handler/<scheme>" for every scheme: links of the schemes reach the application
// through it, whichever copy it starts.
bool entry_handles(const std::string &text, const std::vector<std::string> &schemes);

// The user-level entry: the template with the Exec program replaced by `exe` (the template's
// other arguments kept, "%u" when it had none), every scheme in MimeType, and the icon.
Result<std::string> claiming_entry(const SchemeClaim &claim);

// Makes links of the schemes reach the application: where the desktop entry found first on the
// XDG data path does not handle them (no such entry, the schemes not listed, its program gone),
// a user-level entry starting `claim.exe` in $XDG_DATA_HOME/applications is written (and
// update-desktop-database run on that folder where installed); then the entry is made the default
// handler of each scheme with xdg-mime wherever it is not. Blocks on the tools (each bounded by the
// limit); what was changed is logged.
Status claim_schemes(const SchemeClaim &claim);

}  // namespace quellmoth::platform::plugins
