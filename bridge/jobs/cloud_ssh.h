#pragma once
// Cloud SSH messages: the backend can offer a link to a cloud workspace over SSH
// ("cloud_ssh_offer", "cloud_ssh_config"; the device answers "cloud_ssh_ready"). This
// platform does not support the feature: the messages are recognised, logged as ignored
// and their workers do no set-up, but every configuration is still checked strictly.

#include <cstddef>
#include <cstdint>

#include "bridge/jobs/jobs.h"

struct cloud_ssh_params {
    char host[256];
    uint32_t port;
    char host_key[96];
    char cloud_device_id[37];
    char profile[128];
};

typedef int (*text_validator_fn)(const char *text, size_t len);

// Strict check of a configuration message (or a kind 4 payload). 0, or -1 with *reason.
int cloud_ssh_validate(const char *json, size_t len, cloud_ssh_params *out, const char **reason);
// The kind 4 payload; its length, or -1 when it does not fit.
long cloud_ssh_config_json(const cloud_ssh_params *p, char *buf, size_t size);

int ssh_host_key_valid(const char *text, size_t len);
int cloud_ssh_uuid_valid(const char *text, size_t len);
int profile_name_valid(const char *text, size_t len);
// Copies the raw (still escaped) text of the first top-level string member `key` when it is
// shorter than the buffer and the validator accepts it. 1 or 0.
int json_get_checked_string(const char *json, size_t len, const char *key, char *buf, size_t size,
                            text_validator_fn validator);

// Whether this platform can set up cloud SSH at all.
int cloud_ssh_platform_supported();

// Worker functions of kinds 3 (key: fails at once on this platform) and 4 (config: validates
// and answers "ready": false).
int job_cloud_ssh_key(const char *payload, size_t len, job_emit_fn emit, void *emit_ctx);
int job_cloud_ssh_config(const char *payload, size_t len, job_emit_fn emit, void *emit_ctx);
