#pragma once
// TCP connect with a time-out, the monotonic clock and socket helpers.

#include <cstddef>
#include <cstdint>

// The monotonic millisecond count (it keeps counting through suspend).
int64_t now_ms();

// A connected non-blocking, close-on-exec socket with TCP_NODELAY, or -1 with the reason in
// err. Each resolved address gets the whole time-out.
int tcp_connect(const char *host, uint16_t port, int timeout_ms, char *err, size_t err_size);

// Sends all of data on a non-blocking socket, waiting for room (MSG_NOSIGNAL, so a closed
// peer is an error, not a signal). 0, ETIMEDOUT once `deadline` (now_ms) has passed, or the
// errno of the failure.
int net_send_all(int sock, const void *data, size_t len, int64_t deadline);

// Closes the socket unless it is -1.
void socket_close(int sock);
