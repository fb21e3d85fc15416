// The device identity: its JSON (key order, optional keys, escaping), the Linux sources it is
// read from, and what a hostile working folder does to it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "bridge/device/identity.h"
#include "tests/unit/bridge/temp_home.h"

namespace fs = std::filesystem;

namespace {

void write_file(const std::string &path, const std::string &text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

device_identity sample() {
    device_identity id{};
    std::strcpy(id.os, "Linux");
    std::strcpy(id.arch, "x86_64");
    std::strcpy(id.hostname, "box");
    std::strcpy(id.kernel, "6.1.0");
    std::strcpy(id.distro, "debian");
    std::strcpy(id.distro_version, "12");
    std::strcpy(id.deviceType, "PC");
    std::strcpy(id.user, "ann");
    std::strcpy(id.shell, "/bin/bash");
    std::strcpy(id.home, "/home/ann");
    std::strcpy(id.cwd, "/home/ann/\"q\"\\x");
    std::strcpy(id.cores, "8");
    return id;
}

TEST(Identity, JsonKeyOrderAndOptionalKeys) {
    device_identity id = sample();
    char buf[IDENTITY_JSON_CAP];
    const std::string data =
        R"({"edge_version":"d1d7fa9","os":"Linux","arch":"x86_64","hostname":"box",)"
        R"("kernel":"6.1.0","distro":"debian","distro_version":"12","deviceType":"PC",)"
        R"("user":"ann","shell":"/bin/bash","home":"/home/ann","cwd":"/home/ann/\"q\"\\x",)"
        R"("cores":"8"})";
    ASSERT_EQ(identity_write_json(&id, buf, sizeof buf, 1), static_cast<long>(data.size()));
    EXPECT_EQ(std::string(buf), data);
    ASSERT_GT(identity_write_json(&id, buf, sizeof buf, 0), 0);
    EXPECT_EQ(std::string(buf), R"({"type":"identity","data":)" + data + "}");

    std::strcpy(id.machine_id, "abc");
    std::strcpy(id.screen, "1920x1080");
    std::strcpy(id.gpu, "i915 (8086:46a6)");
    id.cores[0] = '\0';
    ASSERT_GT(identity_write_json(&id, buf, sizeof buf, 1), 0);
    EXPECT_NE(std::string(buf).find(
                  R"("cwd":"/home/ann/\"q\"\\x","machine_id":"abc","screen":"1920x1080",)"
                  R"x("gpu":"i915 (8086:46a6)"})x"),
              std::string::npos)
        << buf;

    identity_cloud_ssh = 1;
    ASSERT_GT(identity_write_json(&id, buf, sizeof buf, 1), 0);
    EXPECT_NE(std::string(buf).find(R"(,"cloudSsh":true})"), std::string::npos);
    identity_cloud_ssh = 0;
}

TEST(Identity, FitsOrFailsWhole) {
    device_identity id = sample();
    char buf[IDENTITY_JSON_CAP];
    long n = identity_write_json(&id, buf, sizeof buf, 0);
    ASSERT_GT(n, 0);
    // Exactly the text and its NUL fit; one byte less fails instead of cutting.
    EXPECT_EQ(identity_write_json(&id, buf, static_cast<size_t>(n) + 1, 0), n);
    EXPECT_EQ(identity_write_json(&id, buf, static_cast<size_t>(n), 0), -1);

    // Every field at its longest and made of bytes that need escaping still fits the cap.
    device_identity worst;
    char *fields[] = {worst.os,     worst.arch,           worst.hostname,   worst.kernel,
                      worst.distro, worst.distro_version, worst.deviceType, worst.user,
                      worst.shell,  worst.home,           worst.cwd,        worst.machine_id,
                      worst.cores,  worst.screen,         worst.gpu};
    size_t sizes[] = {sizeof worst.os,         sizeof worst.arch,   sizeof worst.hostname,
                      sizeof worst.kernel,     sizeof worst.distro, sizeof worst.distro_version,
                      sizeof worst.deviceType, sizeof worst.user,   sizeof worst.shell,
                      sizeof worst.home,       sizeof worst.cwd,    sizeof worst.machine_id,
                      sizeof worst.cores,      sizeof worst.screen, sizeof worst.gpu};
    for (size_t i = 0; i < sizeof fields / sizeof fields[0]; i++) {
        std::memset(fields[i], '"', sizes[i] - 1);
        fields[i][sizes[i] - 1] = '\0';
    }
    identity_cloud_ssh = 1;
    EXPECT_GT(identity_write_json(&worst, buf, sizeof buf, 0), 0);
    identity_cloud_ssh = 0;
}

TEST(Identity, GatheredFromThisMachine) {
    TempHome home;
    // A working folder with a tab in its name, nested deep enough to be cut.
    std::string deep = home / "tab\there";
    while (deep.size() < 900) deep += "/" + std::string(50, 'd');
    fs::create_directories(deep);
    fs::current_path(deep);
    device_identity id;
    identity_gather(&id);
    EXPECT_STREQ(id.os, "Linux");
    EXPECT_STREQ(id.deviceType, "PC");
    EXPECT_STREQ(id.home, home.path().c_str());
    EXPECT_EQ(std::strlen(id.cwd), sizeof id.cwd - 1);
    EXPECT_EQ(std::string(id.cwd).rfind(home / "tab here/", 0), 0u) << id.cwd;
    EXPECT_GE(std::atoi(id.cores), 1);
    EXPECT_NE(id.user[0], '\0');
    EXPECT_NE(id.shell[0], '\0');
    for (const char *f : {id.hostname, id.kernel, id.user, id.cwd}) {
        for (const char *p = f; *p; p++) EXPECT_GE(static_cast<unsigned char>(*p), 0x20);
    }
    char buf[IDENTITY_JSON_CAP];
    EXPECT_GT(identity_json(buf, sizeof buf, 0), 0);
    EXPECT_EQ(std::string(buf).rfind(R"({"type":"identity","data":{"edge_version":"d1d7fa9",)", 0),
              0u);
}

TEST(Identity, Sources) {
    TempHome home;
    char out[128];
    write_file(home / "mid", "3d1219c7c4c5404aaa1f6d2a48adfda4 \t\r\n");
    identity_read_machine_id((home / "mid").c_str(), out, 65);
    EXPECT_STREQ(out, "3d1219c7c4c5404aaa1f6d2a48adfda4");
    write_file(home / "mid", std::string(65, 'a') + "\n");
    identity_read_machine_id((home / "mid").c_str(), out, 65);
    EXPECT_STREQ(out, "");
    identity_read_machine_id((home / "missing").c_str(), out, 65);
    EXPECT_STREQ(out, "");

    char distro[65] = "linux", version[32] = "";
    write_file(home / "os-release", "NAME=\"Debian GNU/Linux\"\nID=debian\nVERSION_ID=\"12\"\n");
    identity_read_os_release((home / "os-release").c_str(), distro, sizeof distro, version,
                             sizeof version);
    EXPECT_STREQ(distro, "debian");
    EXPECT_STREQ(version, "12");

    const std::string sys = home / "sys";
    identity_read_screen(sys.c_str(), out, 24);
    EXPECT_STREQ(out, "");
    identity_read_gpu(sys.c_str(), out, sizeof out);
    EXPECT_STREQ(out, "");
    write_file(sys + "/class/drm/card0-HDMI-A-1/status", "disconnected\n");
    write_file(sys + "/class/drm/card0-HDMI-A-1/modes", "1024x768\n");
    write_file(sys + "/class/drm/card0-eDP-1/status", "connected\n");
    write_file(sys + "/class/drm/card0-eDP-1/modes", "2560x1600\n1920x1200\n");
    write_file(sys + "/class/drm/card0/device/uevent", "DRIVER=i915\nPCI_CLASS=30000\n");
    write_file(sys + "/class/drm/card0/device/vendor", "0x8086\n");
    write_file(sys + "/class/drm/card0/device/device", "0x46a6\n");
    identity_read_screen(sys.c_str(), out, 24);
    EXPECT_STREQ(out, "2560x1600");
    identity_read_gpu(sys.c_str(), out, sizeof out);
    EXPECT_STREQ(out, "i915 (8086:46a6)");
    fs::remove_all(sys + "/class/drm");
    write_file(sys + "/class/graphics/fb0/virtual_size", "1280,800\n");
    identity_read_screen(sys.c_str(), out, 24);
    EXPECT_STREQ(out, "1280x800");
}

}  // namespace
