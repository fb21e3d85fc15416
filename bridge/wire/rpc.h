#pragma once
// The small CLI RPC client of the account subcommands: one TCP connection to the backend's
// Noise-TCP port, a Noise NX handshake with every message behind a 4-byte big-endian length,
// then one JSON request and one JSON reply per call.

#include <cstddef>
#include <cstdint>

#include "bridge/wire/noise.h"

constexpr uint32_t RPC_FRAME_MAX = 1048576;
constexpr int RPC_IO_TIMEOUT_MS = 10000;
constexpr size_t RPC_REPLY_CAP = 4096;  // 4,095 characters and the NUL
constexpr size_t RPC_HOST_CAP = 256;
constexpr size_t RPC_PORT_CAP = 16;

struct rpc_conn {
    int sock;           // -1 when none
    noise_cipher send;  // bridge to backend
    noise_cipher recv;  // backend to bridge
};

// Splits "host:port" at its last ':'. 0, 1 (no ':'), 2 (host too long).
int rpc_split_address(const char *address, char host[RPC_HOST_CAP], char port[RPC_PORT_CAP]);
// 64 lowercase hexadecimal characters and the NUL.
void rpc_key_to_hex(const uint8_t key[32], char out[65]);
// What a failed rpc_connect (its result rc) means, on standard error; `login` words it for
// the first contact, where a wrong port is the likely cause.
void rpc_print_connect_failure(int rc, const char *address, const char *host, const char *port,
                               bool login);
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
