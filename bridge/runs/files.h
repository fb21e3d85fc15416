#pragma once
// The file functions the backend calls on the device: "write_file_b64" writes, appends or
// patches a file, "read_file_b64" reads a window of one, both in base64. Files are opened only
// through the device policy's guarded open, non-blocking and without following a last link,
// and only regular files are read or written, so a FIFO or a device cannot stall the agent.

#include <cstddef>

constexpr size_t FILE_READ_MAX = 45000;         // bytes per read: one Noise message's answer
constexpr long FILE_READ_SIZE_MAX = 200000000;  // larger files are refused
constexpr size_t FILE_ERROR_MAX = 2304;         // room for a denial text naming a long path

// A copy of the path with a leading home tilde replaced by the profile folder (malloc'd), or
// nullptr when the path has none, there is no profile folder, or memory ran out.
char *expand_home_tilde(const char *path);

// Each runs one call on its "args" object (nullptr: none). 0 with *result a malloc'd JSON text
// of *result_size bytes for the caller to free, or -1 with the failure text in err.
int file_write_b64(const char *args, size_t args_size, char **result, size_t *result_size,
                   char *err, size_t err_cap);
int file_read_b64(const char *args, size_t args_size, char **result, size_t *result_size, char *err,
                  size_t err_cap);
