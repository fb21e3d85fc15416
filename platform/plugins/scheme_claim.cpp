#include "platform/plugins/scheme_claim.h"

#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/log.h"
#include "platform/paths.h"
#include "platform/plugins/desktop_entry.h"
#include "platform/plugins/desktop_tool.h"

namespace quellmoth::platform::plugins {
namespace {

constexpr const char *kTarget = "quellmoth_platform::deep_link";

std::string real_path(const std::string &path) {
    char buf[PATH_MAX];
    return realpath(path.c_str(), buf) ? std::string(buf) : std::string();
}

std::string mime_of(const std::string &scheme) {
    return "x-scheme-handler/" + scheme;
}

// The applications folders in the order the desktop looks an entry up: the user's first.
std::vector<std::string> application_dirs(const std::string &user_dir) {
    std::vector<std::string> dirs{user_dir};
    const char *env = std::getenv("XDG_DATA_DIRS");
    std::string list = env && *env ? env : "/usr/local/share:/usr/share";
    size_t pos = 0;
    while (pos <= list.size()) {
        size_t end = list.find(':', pos);
        if (end == std::string::npos) end = list.size();
        std::string dir = list.substr(pos, end - pos);
        while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
        if (!dir.empty() && dir[0] == '/') dirs.push_back(dir + "/applications");
        pos = end + 1;
    }
    return dirs;
}

// A tool run that must succeed; its standard output.
Result<std::string> run_tool(const SchemeClaim &claim, const std::string &name,
                             std::vector<std::string> args) {
    auto program = find_program(name);
    if (!program) return Result<std::string>::err(name + " is not installed");
    args.insert(args.begin(), *program);
    auto run = run_desktop_tool(args, claim.tool_limit, claim.stop_fd);
    if (!run) return Result<std::string>::err(run.error());
    if (run->exit_code != 0) {
        std::string err = run->err.substr(0, run->err.find('\n'));
        return Result<std::string>::err(name + " failed (" + std::to_string(run->exit_code) + ")" +
                                        (err.empty() ? "" : ": " + err));
    }
    return run->out;
}

Status write_user_entry(const SchemeClaim &claim, const std::string &dir, const std::string &path) {
    auto text = claiming_entry(claim);
    if (!text) return Status::err(text.error());
    if (auto s = create_dirs(dir); !s) return s;
    if (auto s = write_file_atomic(path, *text, 0644); !s) return s;
    log_info(kTarget, "Wrote the desktop entry " + path + " for " + claim.exe);
    // Only some desktops read the cache this builds; without the tool they read the entries.
    if (find_program("update-desktop-database")) {
        if (auto r = run_tool(claim, "update-desktop-database", {"-q", dir}); !r)
            log_warn(kTarget, r.error());
    }
    return {};
}

}  // namespace

std::optional<std::string> read_text(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

namespace {

// The program an entry's Exec starts, found (links resolved, a bare name looked up on PATH),
// when it lists "x-scheme-handler/<scheme>" for every scheme; none otherwise.
std::optional<std::string> scheme_program(const std::string &text,
                                          const std::vector<std::string> &schemes) {
    const auto exec = desktop_entry_get(text, "Exec");
    if (!exec) return std::nullopt;
    const auto args = desktop_exec_split(*exec);
    if (!args || args->empty()) return std::nullopt;
    const std::string mimes = desktop_entry_get(text, "MimeType").value_or("");
    for (const auto &s : schemes) {
        if (!desktop_list_has(mimes, mime_of(s))) return std::nullopt;
    }
    const auto program = find_program((*args)[0]);
    if (!program) return std::nullopt;
    std::string found = real_path(*program);
    if (found.empty()) return std::nullopt;
    return found;
}

}  // namespace

bool entry_claims(const std::string &text, const std::string &exe,
                  const std::vector<std::string> &schemes) {
    const std::string wanted = real_path(exe);
    const auto program = scheme_program(text, schemes);
    return program && !wanted.empty() && *program == wanted;
}

bool entry_handles(const std::string &text, const std::vector<std::string> &schemes) {
    return scheme_program(text, schemes).has_value();
}

Result<std::string> claiming_entry(const SchemeClaim &claim) {
    using R = Result<std::string>;
    for (const char c : claim.exe) {
        if (static_cast<unsigned char>(c) < 0x20)
            return R::err("the executable's path holds a control character");
    }
    std::string command = desktop_exec_quote(claim.exe);
    const auto args =
        desktop_exec_split(desktop_entry_get(claim.entry_template, "Exec").value_or(""));
    if (!args || args->size() < 2) command += " %u";
    for (size_t i = 1; args && i < args->size(); ++i) {
        const std::string &arg = (*args)[i];
        // A field code stands as it is; anything else is an argument of its own.
        const bool field = arg.size() == 2 && arg[0] == '%';
        command += " " + (field ? arg : desktop_exec_quote(arg));
    }
    std::string text = desktop_entry_set(claim.entry_template, "Exec", command);
    std::string mimes = desktop_entry_get(text, "MimeType").value_or("");
    for (const auto &s : claim.schemes) {
        if (desktop_list_has(mimes, mime_of(s))) continue;
        if (!mimes.empty() && mimes.back() != ';') mimes += ';';
        mimes += mime_of(s) + ";";
    }
    text = desktop_entry_set(text, "MimeType", mimes);
    if (!claim.icon.empty()) text = desktop_entry_set(text, "Icon", claim.icon);
    return text;
}

Status claim_schemes(const SchemeClaim &claim) {
    auto data = data_home();
    if (!data) return Status::err(data.error());
    const std::string id = claim.identifier + ".desktop";
    const std::string user_dir = *data + "/applications";
    const std::string user_entry = user_dir + "/" + id;
    bool claimed = false;
    for (const auto &dir : application_dirs(user_dir)) {
        if (auto text = read_text(dir + "/" + id)) {
            // The entry found first is the one the desktop uses, installed or ours. One that
            // starts another copy that is there serves as well: that copy hands the link to the
            // running application as any second start does. Rewriting it at every start would
            // leave the links to whichever copy ran last.
            claimed = entry_handles(*text, claim.schemes);
            break;
        }
    }
    if (!claimed) {
        if (auto s = write_user_entry(claim, user_dir, user_entry); !s) return s;
    }
    for (const auto &scheme : claim.schemes) {
        const std::string mime = mime_of(scheme);
        auto current = run_tool(claim, "xdg-mime", {"query", "default", mime});
        if (!current) return Status::err(current.error());
        std::string name = *current;
        while (!name.empty() && (name.back() == '\n' || name.back() == ' ')) name.pop_back();
        if (name == id) continue;
        if (auto r = run_tool(claim, "xdg-mime", {"default", id, mime}); !r)
            return Status::err(r.error());
        log_info(kTarget, "Made " + id + " the default handler of " + mime);
    }
    return {};
}

}  // namespace quellmoth::platform::plugins
