#pragma once

#include <sys/types.h>
#include <cstddef>
#include <cstdint>

// Pseudo-terminal shells: a shell in a new session whose controlling terminal is the slave side
// of a PTY; the agent keeps the non-blocking master. Failures are reported as errno values
// (ENOENT, EIO, ENOMEM, EACCES, EMFILE, EPIPE).

struct pty_handle {
    pid_t pid;            // the shell (also its session and process group id); 0 when not started
    int master;           // PTY master, non-blocking, close-on-exec; -1 when none
    uint32_t running;     // 1 from the start until the exit was observed
    int exit_code;        // mapped exit code, valid once running is 0 after an observed exit
    int killed;           // SIGKILL was sent: the shell's end is certain and near
    dev_t tty_dev;        // the terminal's device number (the slave side)
    uint32_t base_lflag;  // the terminal's local modes as the shell was started with them
};

enum { PTY_COLS = 80, PTY_ROWS = 24, PTY_WRITE_CHUNK = 4096 };

// Clears the handle: no process, no descriptor.
void pty_init(pty_handle *h);

// Starts `shell` (NULL or empty: shell_find(NULL)) in `cwd` (NULL or empty: the agent's own).
// 0 with a filled handle; -1 with errno set. A shell that cannot be executed is reported at
// once (ENOENT for a missing file) and leaves nothing open. The terminal starts without echo.
// With the shells' jail active the shell enters it before its exec; a jail that cannot be
// built fails the start (the shell never runs unconfined).
int pty_spawn(pty_handle *h, const char *shell, const char *cwd);

// Bytes read into buf; 0 when nothing is available or on any failure. Never waits.
long pty_read(pty_handle *h, void *buf, size_t cap);

// Writes every byte, waiting a bounded time for the terminal to take them. 0, or -1 with errno
// EPIPE (shell gone, or nothing could be written) or EIO.
int pty_write_all(pty_handle *h, const void *data, size_t len);

// Typed input: CR LF and lone LF become CR; written in chunks of PTY_WRITE_CHUNK bytes.
int pty_write_input(pty_handle *h, const void *data, size_t len);

// The input conversion on its own: writes at most n bytes to out, returns their count.
size_t pty_input_convert(uint8_t *out, const uint8_t *in, size_t n);

// Signals the shell and its process group with `sig` (9: SIGKILL); 1 when the shell was
// signalled. The rest of its session is killed when the handle is closed or discarded.
int pty_signal(pty_handle *h, int sig);

// 1 and the exit code when the shell ended since the last look (clears running); else 0.
int pty_poll_exit(pty_handle *h, int *code);

// Closes the terminal, waits up to 2,000 ms for a shell still marked running, then kills and
// reaps whatever is left of its session. Returns the shell's exit code when it was still marked
// running, else 0. The handle is empty afterwards.
int pty_close(pty_handle *h);

// Closes the terminal and kills the shell with its whole session without waiting: the handle is
// empty at once and what is left of the session is killed and reaped by pty_reap_pending.
void pty_discard(pty_handle *h);

// One step of the discarded shells' teardown, never waiting: reaps the shells, kills and reaps
// what still runs in their sessions (one pass over /proc for all of them, at most one every
// 10 ms). While `steps_running`, the pass waits until a pending session is 100 ms old and
// comes at most every 100 ms: it costs milliseconds that a running step's output would
// otherwise wait behind. A session is given up 2,000 ms after its discard. The number still
// pending.
size_t pty_reap_pending(int steps_running = 0);

// Repeats pty_reap_pending until nothing is pending or 2,000 ms have passed (the agent's end).
void pty_reap_all();

// The descriptor the connection loop may poll for output: the master, or -1.
int pty_pollable_descriptor(const pty_handle *h);

// Whether a process of the terminal's foreground group (the shell itself aside) waits reading
// the terminal: 1 when one is blocked in a read of it, 2 when one waits in poll or select with
// the terminal as its standard input (it may be waiting for a key), else 0. `password` is 1
// when the terminal's echo is off at the reader's request: its echo modes were cleared beyond
// the shell's own, or it reads the terminal through /dev/tty, as password prompts do (the
// agent keeps echo off for every step, so the echo flag alone cannot tell).
int pty_query_stdin_waiter(const pty_handle *h, int *value, int *password);

// The waiter the query looks for, found from the shell's pid, the terminal's foreground group
// and its device alone: what a process without the terminal can find out (the prompt probe's
// child). Reads /proc files of the shell's processes, which may wait while one is in an exec.
struct pty_waiter {
    int value;  // as the query's
    long pid;
    bool via_dev_tty;
};
pty_waiter pty_find_stdin_waiter(long shell, pid_t fg, dev_t tty_dev);

// The terminal's foreground process group; 0 when the shell is not running or has none.
pid_t pty_foreground_group(const pty_handle *h);

// The query's `password` for a waiter found on this terminal.
int pty_password_prompt(const pty_handle *h, bool via_dev_tty);

// What waits on the terminal: "<command name> (pid <n>)" of the process the query finds, or
// nothing, for diagnostics. The length written (0 when none).
size_t pty_describe_stdin_waiter(const pty_handle *h, char *buf, size_t cap);

// Maps a waitpid status: a normal exit gives its code, a death by signal the negated signal.
int pty_map_wait_status(int status);
