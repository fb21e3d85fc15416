#pragma once
// Credentials profiles: "credentials.json" in the agent's config folder holds one unnamed
// profile ("default") at its top level and up to 16 named ones under "sets". The reader
// looks keys up by text search; the writer rewrites the whole file through "<path>.tmp" and
// a rename, keeping top-level keys it does not know. File 0600, folder 0700.

#include <cstddef>

constexpr int CREDS_MAX_PROFILES = 16;
constexpr size_t CREDS_MAX_FILE = 4095;    // bytes read; a file this large is not rewritten
constexpr size_t CREDS_MAX_OBJECT = 4096;  // a named profile's object text
constexpr size_t CREDS_NAME_MAX = 127;

// Every field is a NUL-terminated text, empty meaning absent.
struct creds_profile {
    char apiToken[128];
    char deviceId[128];
    char deviceSecret[128];
    char deviceName[128];
    char userId[64];
    char userEmail[256];
    char userName[128];
    char backendHost[256];
    char backendPubkey[65];
    char browserHost[256];
    char browserPubkey[65];
};

// The file's full path. 0, or -1 when no profile folder is known.
int creds_path(char *buf, size_t size);
// The folder that holds the file (also the policy and the lock's pid files). 0 or -1.
int creds_dir(char *buf, size_t size);

const char *creds_current_profile();
// Null or "" selects "default". 0, or -1 after printing the refusal.
int creds_select_profile(const char *name);
bool creds_profile_name_valid(const char *name);

// 0 when the loaded profile has a deviceId, else -1 (no file, no profile, no device id).
int creds_load_profile(const char *name, creds_profile *out);
int creds_load_current(creds_profile *out);
// Merges the non-empty fields of `p` into the stored profile and rewrites the file. 0 or -1.
int creds_save_profile(const char *name, const creds_profile *p);
int creds_save_device_token(const char *token);
// Rewrites the file with this profile replaced by `p` (removed when p->deviceId is empty).
int creds_rewrite(const char *name, const creds_profile *p);
// Removes the current profile and prints the result; returns the exit code.
int creds_logout_profile();

// Reading helpers over a file's text.
int creds_list_profiles(const char *text, char names[][CREDS_NAME_MAX + 1], int cap);
int creds_find_profile_object(const char *text, const char *name, char *buf, size_t size);
bool creds_is_known_key(const char *key, size_t len);
// 1 found (a string, or null as empty), 0 not found (the value is then empty).
int creds_json_get(const char *text, const char *key, char *buf, size_t size);
int creds_json_escape(char *buf, size_t size, const char *text);
