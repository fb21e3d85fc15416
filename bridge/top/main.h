#pragma once
// The bridge agent's entry.

// argv[1] "__job" selects a job worker; otherwise a subcommand, the version, or run mode. The
// result is the process exit code.
int bridge_main(int argc, char **argv);
