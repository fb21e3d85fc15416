#include "bridge/device/identity.h"

#include <dirent.h>
#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bridge/base/json.h"
#include "bridge/base/shells.h"
#include "bridge/base/toolpath.h"
#include "bridge/base/version.h"

int identity_cloud_ssh = 0;

// Copies src into a field, cut to its size.
static void set_field(char *field, size_t size, const char *src) {
    size_t n = src ? strnlen(src, size - 1) : 0;
    if (n) std::memcpy(field, src, n);
    field[n] = '\0';
}

// Reads the first line of a small file into out, trailing blanks and line ends removed.
// False when the file cannot be read.
static bool read_first_line(const char *path, char *out, size_t cap) {
    FILE *f = std::fopen(path, "re");
    if (!f) return false;
    bool ok = std::fgets(out, static_cast<int>(cap), f) != nullptr;
    std::fclose(f);
    if (!ok) return false;
    size_t n = std::strcspn(out, "\r\n");
    while (n > 0 && (out[n - 1] == ' ' || out[n - 1] == '\t')) n--;
    out[n] = '\0';
    return true;
}

void identity_read_machine_id(const char *path, char *out, size_t cap) {
    char line[128];
    out[0] = '\0';
    if (!read_first_line(path, line, sizeof line) || std::strlen(line) > 64) return;
    set_field(out, cap, line);
}

void identity_read_os_release(const char *path, char *id, size_t id_cap, char *version,
                              size_t version_cap) {
    FILE *f = std::fopen(path, "re");
    if (!f) return;
    char line[512];
    while (std::fgets(line, sizeof line, f)) {
        line[std::strcspn(line, "\r\n")] = '\0';
        char *out = nullptr;
        size_t cap = 0;
        const char *value = nullptr;
        if (std::strncmp(line, "ID=", 3) == 0) {
            out = id, cap = id_cap, value = line + 3;
        } else if (std::strncmp(line, "VERSION_ID=", 11) == 0) {
            out = version, cap = version_cap, value = line + 11;
        }
        if (!out) continue;
        // Values may be quoted; the ones read here never hold escapes.
        size_t n = std::strlen(value);
        if (n >= 2 && (value[0] == '"' || value[0] == '\'') && value[n - 1] == value[0]) {
            std::snprintf(out, cap, "%.*s", static_cast<int>(n - 2), value + 1);
        } else {
            set_field(out, cap, value);
        }
    }
    std::fclose(f);
}

void identity_read_screen(const char *sys_root, char *out, size_t cap) {
    out[0] = '\0';
    char path[1024], line[64];
    int n = std::snprintf(path, sizeof path, "%s/class/drm", sys_root);
    DIR *dir = n > 0 && static_cast<size_t>(n) < sizeof path ? opendir(path) : nullptr;
    if (dir) {
        // Connectors are named card<N>-<type>; the first connected one with a mode wins.
        while (dirent *e = readdir(dir)) {
            if (std::strncmp(e->d_name, "card", 4) != 0 || !std::strchr(e->d_name, '-')) continue;
            std::snprintf(path, sizeof path, "%s/class/drm/%s/status", sys_root, e->d_name);
            if (!read_first_line(path, line, sizeof line) || std::strcmp(line, "connected") != 0) {
                continue;
            }
            std::snprintf(path, sizeof path, "%s/class/drm/%s/modes", sys_root, e->d_name);
            if (read_first_line(path, line, sizeof line) && line[0]) {
                set_field(out, cap, line);
                break;
            }
        }
        closedir(dir);
    }
    if (out[0]) return;
    // A plain framebuffer reports "width,height".
    std::snprintf(path, sizeof path, "%s/class/graphics/fb0/virtual_size", sys_root);
    if (read_first_line(path, line, sizeof line)) {
        int w = 0, h = 0;
        if (std::sscanf(line, "%d,%d", &w, &h) == 2 && w > 0 && h > 0) {
            std::snprintf(out, cap, "%dx%d", w, h);
        }
    }
}

void identity_read_gpu(const char *sys_root, char *out, size_t cap) {
    out[0] = '\0';
    char path[1024], line[256], driver[128] = "", vendor[16] = "", device[16] = "";
    std::snprintf(path, sizeof path, "%s/class/drm/card0/device/uevent", sys_root);
    FILE *f = std::fopen(path, "re");
    if (!f) return;
    while (std::fgets(line, sizeof line, f)) {
        line[std::strcspn(line, "\r\n")] = '\0';
        if (std::strncmp(line, "DRIVER=", 7) == 0) set_field(driver, sizeof driver, line + 7);
    }
    std::fclose(f);
    std::snprintf(path, sizeof path, "%s/class/drm/card0/device/vendor", sys_root);
    read_first_line(path, vendor, sizeof vendor);
    std::snprintf(path, sizeof path, "%s/class/drm/card0/device/device", sys_root);
    read_first_line(path, device, sizeof device);
    // sysfs writes the ids as "0x8086".
    const char *v = std::strncmp(vendor, "0x", 2) == 0 ? vendor + 2 : vendor;
    const char *d = std::strncmp(device, "0x", 2) == 0 ? device + 2 : device;
    if (driver[0] && v[0] && d[0]) {
        std::snprintf(out, cap, "%s (%s:%s)", driver, v, d);
    } else {
        set_field(out, cap, driver);
    }
}

static const char *arch_name(const char *machine) {
    if (std::strcmp(machine, "x86_64") == 0) return "x86_64";
    if (std::strcmp(machine, "aarch64") == 0 || std::strcmp(machine, "arm64") == 0) {
        return "aarch64";
    }
    if (machine[0] == 'i' && std::strcmp(machine + 2, "86") == 0 && machine[1] >= '3' &&
        machine[1] <= '6') {
        return "i686";
    }
    return "unknown";
}

// The identity travels as text fields; control bytes would only garble the backend's views.
static void blank_control_bytes(char *field) {
    for (unsigned char *p = reinterpret_cast<unsigned char *>(field); *p; p++) {
        if (*p < 0x20) *p = ' ';
    }
}

void identity_gather(device_identity *id) {
    std::memset(id, 0, sizeof *id);
    set_field(id->os, sizeof id->os, "Linux");
    set_field(id->deviceType, sizeof id->deviceType, "PC");

    struct utsname u;
    bool have_uname = uname(&u) == 0;
    set_field(id->arch, sizeof id->arch, have_uname ? arch_name(u.machine) : "unknown");
    set_field(id->kernel, sizeof id->kernel,
              have_uname && std::strlen(u.release) < sizeof id->kernel ? u.release : "unknown");

    char host[256];
    bool have_host = gethostname(host, sizeof host) == 0 && host[0] &&
                     std::memchr(host, '\0', sizeof host) != nullptr;
    // A name that does not fit is not cut: half a host name would name another machine.
    set_field(id->hostname, sizeof id->hostname,
              have_host && std::strlen(host) < sizeof id->hostname ? host : "unknown");

    set_field(id->distro, sizeof id->distro, "linux");
    if (access("/etc/os-release", R_OK) == 0) {
        identity_read_os_release("/etc/os-release", id->distro, sizeof id->distro,
                                 id->distro_version, sizeof id->distro_version);
    } else {
        identity_read_os_release("/usr/lib/os-release", id->distro, sizeof id->distro,
                                 id->distro_version, sizeof id->distro_version);
    }

    const passwd *pw = getpwuid(geteuid());
    const char *user = pw && pw->pw_name && pw->pw_name[0] ? pw->pw_name : std::getenv("USER");
    set_field(id->user, sizeof id->user, user && *user ? user : "unknown");

    set_field(id->shell, sizeof id->shell, shell_find(nullptr));
    const char *home = user_profile_dir();
    set_field(id->home, sizeof id->home, home ? home : "/");
    char cwd[4096];
    set_field(id->cwd, sizeof id->cwd, getcwd(cwd, sizeof cwd) ? cwd : "/");

    identity_read_machine_id("/etc/machine-id", id->machine_id, sizeof id->machine_id);
    if (!id->machine_id[0]) {
        identity_read_machine_id("/var/lib/dbus/machine-id", id->machine_id, sizeof id->machine_id);
    }
    long cores = sysconf(_SC_NPROCESSORS_ONLN);
    char count[24];
    std::snprintf(count, sizeof count, "%ld", cores > 0 ? cores : 1);
    set_field(id->cores, sizeof id->cores, count);
    identity_read_screen("/sys", id->screen, sizeof id->screen);
    identity_read_gpu("/sys", id->gpu, sizeof id->gpu);

    char *fields[] = {id->os,     id->arch,           id->hostname,   id->kernel,
                      id->distro, id->distro_version, id->deviceType, id->user,
                      id->shell,  id->home,           id->cwd,        id->machine_id,
                      id->cores,  id->screen,         id->gpu};
    for (char *f : fields) blank_control_bytes(f);
}

long identity_write_json(const device_identity *id, char *buf, size_t cap, int data_only) {
    json_writer w = json_writer_at(buf, cap);
    w.raw(data_only ? "{" : "{\"type\":\"identity\",\"data\":{");
    const struct {
        const char *key;
        const char *value;
        bool optional;
    } members[] = {
        {"edge_version", BRIDGE_VERSION, false},
        {"os", id->os, false},
        {"arch", id->arch, false},
        {"hostname", id->hostname, false},
        {"kernel", id->kernel, false},
        {"distro", id->distro, false},
        {"distro_version", id->distro_version, false},
        {"deviceType", id->deviceType, false},
        {"user", id->user, false},
        {"shell", id->shell, false},
        {"home", id->home, false},
        {"cwd", id->cwd, false},
        {"machine_id", id->machine_id, true},
        {"cores", id->cores, true},
        {"screen", id->screen, true},
        {"gpu", id->gpu, true},
    };
    bool first = true;
    for (const auto &m : members) {
        if (m.optional && !m.value[0]) continue;
        if (!first) w.raw(",");
        w.str(m.key).raw(":").str(m.value);
        first = false;
    }
    if (identity_cloud_ssh && std::strcmp(id->deviceType, "PC") == 0) w.raw(",\"cloudSsh\":true");
    const long n = w.raw(data_only ? "}" : "}}").done();
    if (n < 0) return -1;
    buf[n] = '\0';  // the writer always leaves this byte free
    return n;
}

long identity_json(char *buf, size_t cap, int data_only) {
    device_identity id;
    identity_gather(&id);
    return identity_write_json(&id, buf, cap, data_only);
}
