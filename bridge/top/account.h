#pragma once
// The account subcommands (login, enroll, whoami, logout), which talk to the backend through
// the CLI RPC.

#include <cstddef>
#include <cstdint>

#include "bridge/wire/rpc.h"

constexpr int LOGIN_POLL_CYCLES = 200;
constexpr int LOGIN_POLL_INTERVAL_MS = 3000;
// cmd_login's result when the login succeeded and the bridge goes on into run mode.
constexpr int LOGIN_CONTINUE = -1;

// The subcommands; argv starts at the subcommand's own name. The exit code, or for cmd_login
// LOGIN_CONTINUE once the profile has credentials.
int cmd_login(int argc, char **argv);
int cmd_enroll(int argc, char **argv);
int cmd_whoami(int argc, char **argv);
int cmd_logout(int argc, char **argv);

// The login step of `login` and of run mode's first start: 0 when the current profile has
// credentials afterwards (obtained or already there), 1 on failure. Any argument may be null.
int login_first_run(const char *device_name, const char *token, const char *host, const char *port);
int login_device_approval(const char *address, const char *client_name, const char *device_name,
                          const char *identity);
int enroll_redeem(const char *token, const char *device_name, const char *host, const char *port);

// "host:port" from the options, the profile, NOISE_BACKEND_HOST / NOISE_BACKEND_PORT and the
// defaults.
void rpc_backend_address(const char *host, const char *port, char *buf, size_t size);
