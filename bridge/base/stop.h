#pragma once
// Asked to stop: SIGTERM (the application ending its bridge, a service manager) and SIGINT
// (Ctrl-C) end run mode the ordinary way, with its clean-up, instead of killing the agent
// where it stands. The handler only writes to a pipe; the loops read it.

struct pollfd;

// Installs the handlers; once per process, in the agent itself.
void stop_install();
// The descriptor that becomes readable once a stop was asked for, or -1 before stop_install.
int stop_fd();
// Whether a stop was asked for (then always).
bool stop_requested();
// poll(2) on one descriptor (-1: none), EINTR retried, except that a stop asked for ends the
// wait at once with 0, as a time-out would: a connection attempt or a back-off does not hold
// up the agent's end.
int stop_poll_one(struct pollfd *pfd, int timeout_ms);
// Sleeps up to ms, less when a stop is asked for.
void stop_sleep_ms(long ms);
