#pragma once
// The account subcommands (login, enroll, whoami, logout) and the small CLI RPC client they
// use: one TCP connection to the backend's Noise-TCP port, a Noise NX handshake with every
// message behind a 4-byte big-endian length, then one JSON request and one JSON reply per
// call.

#include <cstddef>
#include <cstdint>

#include "bridge/wire/noise.h"

constexpr uint32_t RPC_FRAME_MAX = 1048576;
constexpr int RPC_IO_TIMEOUT_MS = 10000;
constexpr size_t RPC_REPLY_CAP = 4096;  // 4,095 characters and the NUL
constexpr int LOGIN_POLL_CYCLES = 200;
constexpr int LOGIN_POLL_INTERVAL_MS = 3000;
// cmd_login's result when the login succeeded and the bridge goes on into run mode.
constexpr int LOGIN_CONTINUE = -1;

struct rpc_conn {
    int sock;           // -1 when none
    noise_cipher send;  // bridge to backend
    noise_cipher recv;  // backend to bridge
};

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
// 0; -1 when no TCP connection could be made; -2 when the handshake failed.
int rpc_connect(rpc_conn *c, const char *host, const char *port_text, const uint8_t *pinned_key,
                uint8_t *server_key_out);
void rpc_close(rpc_conn *c);
// One exchange: the reply's length with the reply in a new buffer (NUL-terminated) that the
// caller frees, or -1.
long rpc_call(rpc_conn *c, const char *request, size_t len, char **reply_out);
// One request on a connection of its own. The reply's length (the reply NUL-terminated in
// reply_buf), or -1 after a message.
long rpc_request(const char *address, const char *stored_key_hex, const char *request, size_t len,
                 char *reply_buf, size_t size, char *learned_key_hex);

int rpc_send_frame(int sock, const uint8_t *data, size_t len);
int rpc_recv_exact(int sock, uint8_t *buf, size_t len);
// A frame of 1 to RPC_FRAME_MAX bytes in a new buffer the caller frees. 0 or -1.
int rpc_recv_frame(int sock, uint8_t **out, size_t *len);

// Whether a reply reports failure ("ok" false); the reason goes to `reason`.
bool rpc_reply_failed(const char *reply, char *reason, size_t size);
