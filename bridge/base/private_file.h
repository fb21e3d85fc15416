#pragma once
// Files and folders only this user may read: the credentials, the policy, the caches, the run
// scripts' folders. Every open here carries O_NOFOLLOW, so a link planted where one of these
// files goes is refused rather than written through.

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>

// Creates each missing folder on the way to `dir` and `dir` itself, mode 0700. Failures on the
// way show up at the last step: 0 when `dir` was made or already exists, -1 with errno otherwise.
int private_dirs_make(const char *dir);

// private_dirs_make for the folder that holds the file `path` (everything up to its last '/').
int private_parents_make(const char *path);

// One private folder: made with mode 0700 when missing (whatever the umask), then checked. 0 when
// `dir` is a real folder (no link) of this user's with mode 0700, -1 otherwise (errno EPERM when
// it exists but is someone else's, a link or open to others).
int private_dir_make(const char *dir);

// Whether `dir` is a real folder of this user's with mode 0700 (the check of private_dir_make),
// and the same check on what lstat or fstat said of one.
bool private_dir_is_private(const char *dir);
bool private_dir_stat_is_private(const struct stat *st);

// Writes all `size` bytes, again after EINTR and short writes. 0, or -1 with errno.
int private_write_all(int fd, const void *data, size_t size);

// Opens "<path>.tmp" for writing, emptied, mode 0600, and names it in `tmp`. The descriptor, or
// -1 with errno (a link in its place is refused).
int private_temp_open(const char *path, char *tmp, size_t tmp_size);

// Ends a write through private_temp_open once the descriptor is closed: when `ok`, renames
// `tmp` over `path`, so a reader sees the old file or the whole new one; otherwise, or when the
// rename fails, removes `tmp`. 0, or -1 with the errno of the first failure.
int private_temp_commit(const char *tmp, const char *path, bool ok);

// The whole file in one go through "<path>.tmp" and a rename. 0, or -1 with errno.
int private_file_write(const char *path, const void *data, size_t size);

// The temporary folder: $TMPDIR when set and not empty, else /tmp (no trailing '/').
const char *tmpdir_path();

// Whether nobody but this user and root can change what the absolute, link-free path names:
// every folder on it is theirs or root's, and one that others may write to has the sticky bit.
bool private_path_is_trusted(const char *path);

// The folder this user's private folders are made in: the temporary folder, else /tmp, else
// ".quellmoth" in the profile folder (made when it comes to that), whichever is trusted first,
// resolved so that it holds no link. `in_home` says it is the last. False when none is.
bool private_parent_dir(char *parent, size_t cap, bool *in_home);
