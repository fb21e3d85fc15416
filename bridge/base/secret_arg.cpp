#include "bridge/base/secret_arg.h"

#include <cstdlib>
#include <cstring>

#include "bridge/base/random.h"

char *secret_arg_take(char *value, const char *env_name) {
    const char *from = value;
    if (value && !*value && env_name) {
        const char *env = std::getenv(env_name);
        if (env && *env) from = env;
    }
    char *copy = strdup(from ? from : "");
    if (value) secure_wipe(value, std::strlen(value));
    if (env_name) secret_env_drop(env_name);
    return copy;
}

void secret_env_drop(const char *name) {
    if (char *v = std::getenv(name)) secure_wipe(v, std::strlen(v));
    unsetenv(name);
}
