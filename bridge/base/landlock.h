#pragma once
// Landlock rulesets: a set of folders and files with the access each may have, which a process
// enters once and can never leave (nor can anything it starts). Rights that a rule does not
// grant are denied everywhere. Built on the raw system calls, so that a libc or kernel headers
// older than the running kernel still give every right that kernel knows.

#include <cstddef>
#include <cstdint>

// Filesystem rights, as the kernel numbers them.
enum : uint64_t {
    LL_EXECUTE = 1ull << 0,
    LL_WRITE_FILE = 1ull << 1,
    LL_READ_FILE = 1ull << 2,
    LL_READ_DIR = 1ull << 3,
    LL_REMOVE_DIR = 1ull << 4,
    LL_REMOVE_FILE = 1ull << 5,
    LL_MAKE_CHAR = 1ull << 6,
    LL_MAKE_DIR = 1ull << 7,
    LL_MAKE_REG = 1ull << 8,
    LL_MAKE_SOCK = 1ull << 9,
    LL_MAKE_FIFO = 1ull << 10,
    LL_MAKE_BLOCK = 1ull << 11,
    LL_MAKE_SYM = 1ull << 12,
    LL_REFER = 1ull << 13,      // ABI 2
    LL_TRUNCATE = 1ull << 14,   // ABI 3
    LL_IOCTL_DEV = 1ull << 15,  // ABI 5
};

// The rights that apply to a file (a rule on a file may hold only these).
constexpr uint64_t LL_FILE_RIGHTS =
    LL_EXECUTE | LL_WRITE_FILE | LL_READ_FILE | LL_TRUNCATE | LL_IOCTL_DEV;
// Reading and running what lies below.
constexpr uint64_t LL_READ_EXEC = LL_EXECUTE | LL_READ_FILE | LL_READ_DIR;
// Everything.
constexpr uint64_t LL_ALL = (LL_IOCTL_DEV << 1) - 1;

// The lowest ABI a jail is built on: from it on, truncation is a right of its own, so a jailed
// process cannot empty a file it may only read.
constexpr int LANDLOCK_ABI_MIN = 3;

// The Landlock ABI the kernel offers, 0 when it has none (or it is switched off). One cheap
// system call, made at every call.
int landlock_abi();

// The rights the kernel of `abi` knows; a ruleset handles all of them.
uint64_t landlock_known_rights(int abi);

// A ruleset being built. `fd` is -1 when none is open.
struct landlock_set {
    int fd;
    uint64_t handled;  // the rights it restricts
};

// Opens an empty ruleset handling every right of this kernel: 0, or -1 with errno set
// (ENOSYS or EOPNOTSUPP without Landlock, EPROTO below LANDLOCK_ABI_MIN).
int landlock_set_open(landlock_set *set);

// Grants `rights` below the folder, or on the file, at `path` (rights the kernel does not know
// are dropped; on a file, the ones that do not apply to files). 0; 1 when the path does not
// exist (nothing granted); -1 with errno set.
int landlock_set_allow(landlock_set *set, const char *path, uint64_t rights);

// Closes the ruleset.
void landlock_set_close(landlock_set *set);

// Enters the ruleset: the calling thread and everything it starts from then on. Sets
// no_new_privs, which the kernel asks of an unprivileged process. Async-signal-safe, for a
// child between fork and exec. 0, or -1 with errno set.
int landlock_enter(int fd);
