#include "bridge/jobs/cloud_ssh.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "bridge/base/base64.h"

namespace {

std::string host_key(uint8_t fill = 7, const char *type = "ssh-ed25519") {
    std::string blob("\0\0\0\x0b", 4);
    blob += type;
    blob += std::string("\0\0\0\x20", 4);
    blob += std::string(32, static_cast<char>(fill));
    char text[128];
    b64_encode(reinterpret_cast<const uint8_t *>(blob.data()), blob.size(), text, sizeof text);
    return std::string("ssh-ed25519 ") + text;
}

const char *const UUID = "0f8fad5b-d9cb-469f-a165-70867728950e";

std::string config(const std::string &override_key = "", const std::string &value = "") {
    std::vector<std::pair<std::string, std::string>> members = {
        {"cloudDeviceId", std::string("\"") + UUID + "\""},
        {"host", "\"ws-1.cloud.example\""},
        {"port", "22"},
        {"user", "\"workspace\""},
        {"hostKey", "\"" + host_key() + "\""},
    };
    std::string out = "{";
    bool replaced = false;
    for (auto &[k, v] : members) {
        if (k == override_key) {
            replaced = true;
            if (value.empty()) continue;
            v = value;
        }
        if (out.size() > 1) out += ",";
        out += "\"" + k + "\":" + v;
    }
    if (!replaced && !override_key.empty()) out += ",\"" + override_key + "\":" + value;
    return out + "}";
}

std::string reason_of(const std::string &json) {
    cloud_ssh_params p;
    const char *reason = nullptr;
    return cloud_ssh_validate(json.data(), json.size(), &p, &reason) == 0 ? "" : reason;
}

}  // namespace

TEST(CloudSsh, ValidatorsAcceptAndRefuse) {
    struct row {
        std::string key, value, reason;
    } rows[] = {
        {"", "", ""},
        {"port", "\"22\"", "invalid port"},
        {"port", "022", "invalid port"},
        {"port", "0", "invalid port"},
        {"port", "65536", "invalid port"},
        {"port", "65535", ""},
        {"port", "22.5", "invalid port"},
        {"port", "", "invalid port"},
        {"user", "\"root\"", "user must be \"workspace\""},
        {"user", "", "user must be \"workspace\""},
        {"host", "\"a..b\"", "invalid host"},
        {"host", "\"-a.b\"", "invalid host"},
        {"host", "\"a.-b\"", "invalid host"},
        {"host", "\"a.b.\"", "invalid host"},
        {"host", "\"fe80::1\"", ""},
        {"host", "\"::1\"", "invalid host"},
        {"host", "\"a:b:g\"", "invalid host"},
        {"host", "\"" + std::string(254, 'a') + "\"", "invalid host"},
        {"host", "\"a_b\"", "invalid host"},
        {"cloudDeviceId", "\"0f8fad5b-d9cb-469f-a165-70867728950\"", "invalid cloudDeviceId"},
        {"cloudDeviceId", "\"0f8fad5bxd9cb-469f-a165-70867728950e\"", "invalid cloudDeviceId"},
        {"cloudDeviceId", "", "invalid cloudDeviceId"},
        {"hostKey", "\"" + host_key(7, "ssh-ed25518") + "\"", "invalid hostKey"},
        {"hostKey", "\"" + host_key().substr(0, 79) + "\"", "invalid hostKey"},
        {"hostKey", "\"ssh-rsa " + host_key().substr(12) + "\"", "invalid hostKey"},
        {"profile", "\"dev.team_1\"", ""},
        {"profile", "\"bad name\"", "invalid profile"},
        {"profile", "7", "invalid profile"},
    };
    for (const row &r : rows)
        EXPECT_EQ(reason_of(config(r.key, r.value)), r.reason) << r.key << "=" << r.value;
    EXPECT_EQ(reason_of(config() + " x"), "malformed JSON");
    EXPECT_EQ(reason_of("{\"user\":\"workspace\""), "malformed JSON");
    // The first failing check gives the reason.
    EXPECT_EQ(reason_of("{\"host\":\"-\",\"user\":\"x\"}"), "invalid cloudDeviceId");
}

TEST(CloudSsh, PayloadAndReadyFrames) {
    cloud_ssh_params p;
    const char *reason = nullptr;
    const std::string c = config();
    ASSERT_EQ(cloud_ssh_validate(c.data(), c.size(), &p, &reason), 0);
    std::snprintf(p.profile, sizeof p.profile, "default");
    char buf[640];
    const long n = cloud_ssh_config_json(&p, buf, sizeof buf);
    ASSERT_GT(n, 0);
    const std::string payload(buf, static_cast<size_t>(n));
    EXPECT_EQ(payload, std::string("{\"cloudDeviceId\":\"") + UUID +
                           "\",\"host\":\"ws-1.cloud.example\",\"port\":22,\"user\":\"workspace\","
                           "\"hostKey\":\"" +
                           host_key() + "\",\"profile\":\"default\"}");
    EXPECT_EQ(cloud_ssh_config_json(&p, buf, static_cast<size_t>(n)), -1);

    // The kind 4 worker answers "ready": false for a valid payload and fails otherwise.
    std::vector<std::string> frames;
    auto emit = [](void *ctx, const void *b, size_t len) {
        static_cast<std::vector<std::string> *>(ctx)->emplace_back(static_cast<const char *>(b),
                                                                   len);
        return 0;
    };
    EXPECT_EQ(job_cloud_ssh_config(payload.data(), payload.size(), emit, &frames), 0);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0], std::string("{\"type\":\"cloud_ssh_ready\",\"cloudDeviceId\":\"") + UUID +
                             "\",\"ready\":false}");
    EXPECT_NE(job_cloud_ssh_config("{}", 2, emit, &frames), 0);
    EXPECT_NE(job_cloud_ssh_key("{\"profile\":\"default\"}", 21, emit, &frames), 0);
    EXPECT_EQ(frames.size(), 1u);
    EXPECT_EQ(cloud_ssh_platform_supported(), 0);
}
