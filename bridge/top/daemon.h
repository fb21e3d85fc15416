#pragma once
// Run mode as a daemon: one agent per device (a lock file held with flock and a process id
// file beside the credentials), the --kill takeover, and the reconnection loop with its
// back-off, give-up limits and the close codes 4401 and 4403.

#include <cstddef>
#include <cstdint>

#include "bridge/device/creds.h"

struct bridge_ctx;

struct daemon_config {
    creds_profile *creds;   // the credentials in use; the context borrows from it
    const char *host;       // backend host
    int host_from_profile;  // the host follows a credentials reload
    uint16_t port;
    uint8_t key[32];  // the pinned server key, when key_pinned
    int key_pinned;
};

// 0: this process holds the device's lock now (pid file written), or no lock can be made;
// -1: another process holds it.
int device_lock_acquire(const char *device_id);
// The process id in the device's pid file, or 0.
long read_pid_file(const char *device_id);
// The refusal's line about the lock's holder: the pid to stop when the pid file names a
// bridge, else that the holder is no bridge (naming the pid file), else that no pid was read.
void daemon_holder_text(char *buf, size_t cap, long pid, int is_bridge, const char *pid_path);
// Takes the lock for run mode, with the --kill takeover; prints the refusal. 0 or -1.
int daemon_take_lock(const creds_profile *creds, int kill);

// The wait before the next attempt, in seconds, for an attempt number from 1.
int daemon_backoff_delay(int attempt);
// After a failed or ended attempt: advances *attempt and says whether to give up (1).
// A rejected attempt (credentials refused, nothing new on disk) never gives up.
int daemon_next_attempt(int *attempt, int authenticated, int ever_authenticated, int rejected,
                        int *limit);

// Repeats connection attempts until 4403 or the give-up limit; cleans up and returns 1.
int daemon_run(bridge_ctx *ctx, daemon_config *cfg);
