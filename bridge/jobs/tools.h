#pragma once
// The tool probe: which command-line tools are installed, their versions and whether each
// is signed in. It runs in a job worker of kind 1: one shell run locates every binary, a
// second lists their fingerprints, versions of unchanged binaries come from a cache, and the
// remaining commands run in parallel (up to 16 threads), each bounded to 10 seconds.

#include <cstddef>
#include <cstdint>

#include "bridge/base/json.h"
#include "bridge/jobs/jobs.h"

constexpr int TOOLS_CUSTOM_MAX = 32;
constexpr int TOOLS_CACHE_MAX = 256;
constexpr size_t TOOLS_RESULT_CAP = 65536;
constexpr int TOOLS_COMMAND_TIMEOUT_MS = 10000;

struct custom_tool {
    char name[64];
    int32_t enabled;
    char description[600];
    char label[128];
    int32_t seen;
};

struct tool_cache_entry {
    char name[64];
    char fp[512];
    char vcmd[512];
    char version[101];
};

struct tool_entry {
    char name[64];
    char version_cmd[512];
    char auth_cmd[512];
    int32_t has_version_cmd, has_auth_cmd;
    char version[101];
    char status_output[2049];
    int32_t version_rc;  // 0 success, 1 not found, -1 not run or timed out
    int32_t auth_rc;     // -1 not run or timed out
    uint32_t installed, authenticated;
    int32_t custom;
    const custom_tool *custom_tool_ref;
    char binary[64];
    int32_t located;  // -1 not located, 0 not found, 1 found
    char fingerprint[512];
    int32_t cacheable;
    int32_t cache_hit;
};

struct tool_counts {
    int32_t installed, authenticated, with_auth;
};

// The kind 1 worker function.
int job_tool_probe(const char *payload, size_t len, job_emit_fn emit, void *emit_ctx);
// Writes the result object; its length, or -1.
long tools_probe(const char *entries, size_t len, char *out, size_t cap, tool_counts *counts);

// Entries from the request lines, then the enabled custom tools no line named. Allocated
// (free with std::free); nullptr with *count 0 when out of memory.
tool_entry *tools_parse_entries(const char *entries, size_t len, custom_tool *custom,
                                int custom_count, int *count);
int tools_custom_load(custom_tool *out);      // the number read; 0 missing or unusable
int tools_cache_load(tool_cache_entry *out);  // the number read
// Parsers of the two files' texts (the loaders read the files and call these).
int tools_custom_parse(const char *text, size_t len, custom_tool *out);
int tools_cache_parse(const char *text, size_t len, tool_cache_entry *out);
// "%s/.quellmoth/%s" under USERPROFILE, else HOME; 0 or -1.
int tools_file_path(const char *file, char *out, size_t cap);

void tools_locate_all(tool_entry *entries, int count);
void tools_probe_one(tool_entry *e);
// Runs `command` with the probe's shell (-c) in a process group of its own, standard input
// from /dev/null, both output streams into out (NUL-terminated, trimmed). The exit code, or
// -1 when there is no shell, it could not start, or it ran past the time-out (the whole
// group is then killed).
int tools_run_shell(const char *command, int timeout_ms, char *out, size_t cap);
// Chooses the shell every probe command runs with (empty: none, every command fails).
void tools_set_shell(const char *path);
void tools_cache_save(const tool_entry *entries, int count);
// Appends the entry's member of the result object (none for a custom tool not installed).
void tools_result_json(const tool_entry *e, int *first, json_writer &w);
int tools_name_valid(const char *text);
int tools_is_interpreter(const char *text);
