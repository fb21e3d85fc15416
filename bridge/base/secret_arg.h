#pragma once
// Secrets given on the command line (a session token, an enrolment token) must not stay
// readable in /proc/<pid>/cmdline for the daemon's life: their values are copied out of the
// process's argument memory and blanked there as soon as they are parsed. A launcher that
// keeps secrets off the command line altogether passes the option with an empty value and the
// secret in an environment variable, which is wiped and removed once read.

// The environment variable that carries login's --token value.
constexpr const char *LOGIN_TOKEN_ENV = "QUELLMOTH_LOGIN_TOKEN";

// Copies an option value that lies in the argument memory and blanks it there. An empty value
// is replaced by the variable `env_name` (may be null) when that holds one. The copy lives for
// the rest of the process; null only when out of memory.
char *secret_arg_take(char *value, const char *env_name);
// Overwrites the variable's value in the environment block and removes the variable.
void secret_env_drop(const char *name);
