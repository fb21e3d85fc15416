#include "bridge/jobs/cloud_ssh.h"

#include <cstdio>
#include <cstring>

#include "bridge/base/base64.h"
#include "bridge/base/json.h"
#include "bridge/base/net.h"
#include "bridge/wire/frames.h"

namespace {

bool is_hex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool is_alnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

int host_valid(const char *s, size_t len) {
    if (len < 1 || len > 253 || !is_alnum(s[0])) return 0;
    bool colon = false;
    for (size_t i = 0; i < len; i++) {
        const char c = s[i];
        if (c == ':') {
            colon = true;
        } else if (c == '.') {
            if (i + 1 == len || s[i + 1] == '.' || s[i + 1] == '-') return 0;
        } else if (!is_alnum(c) && c != '-') {
            return 0;
        }
    }
    if (colon) {
        for (size_t i = 0; i < len; i++) {
            if (s[i] != ':' && !is_hex(s[i])) return 0;
        }
    }
    return 1;
}

int port_valid(const char *s, size_t len, uint32_t *port) {
    if (len < 1 || len > 5 || s[0] == '0') return 0;
    uint32_t v = 0;
    for (size_t i = 0; i < len; i++) {
        if (s[i] < '0' || s[i] > '9') return 0;
        v = v * 10 + static_cast<uint32_t>(s[i] - '0');
    }
    if (v < 1 || v > 65535) return 0;
    *port = v;
    return 1;
}

bool raw_string_member(const char *json, size_t len, const char *key, json_span *span) {
    json_type type;
    return json_find_key(json, len, key, &type, span) == 1 && type == JSON_STRING;
}

void copy_span(char *dst, size_t cap, const json_span &s) {
    const size_t n = s.len < cap ? s.len : cap - 1;
    std::memcpy(dst, s.ptr, n);
    dst[n] = '\0';
}

}  // namespace

int cloud_ssh_platform_supported() {
    return 0;
}

int cloud_ssh_uuid_valid(const char *s, size_t len) {
    if (len != 36) return 0;
    for (size_t i = 0; i < 36; i++) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? s[i] != '-' : !is_hex(s[i])) return 0;
    }
    return 1;
}

int profile_name_valid(const char *s, size_t len) {
    if (len < 1 || len > 127) return 0;
    for (size_t i = 0; i < len; i++) {
        if (!is_alnum(s[i]) && s[i] != '-' && s[i] != '.' && s[i] != '_') return 0;
    }
    return 1;
}

int ssh_host_key_valid(const char *s, size_t len) {
    static const char prefix[] = "ssh-ed25519 ";
    const size_t plen = sizeof prefix - 1;
    if (len != 80 || std::memcmp(s, prefix, plen) != 0) return 0;
    for (size_t i = plen; i < len; i++) {
        if (!is_alnum(s[i]) && s[i] != '+' && s[i] != '/') return 0;
    }
    uint8_t blob[64];
    if (b64_decode(s + plen, len - plen, blob, sizeof blob) != 51) return 0;
    static const uint8_t head[19] = {0,   0,   0,   11,  's', 's', 'h', '-', 'e', 'd',
                                     '2', '5', '5', '1', '9', 0,   0,   0,   32};
    return std::memcmp(blob, head, sizeof head) == 0 ? 1 : 0;
}

int json_get_checked_string(const char *json, size_t len, const char *key, char *buf, size_t size,
                            text_validator_fn validator) {
    json_span span;
    if (!raw_string_member(json, len, key, &span) || span.len >= size) return 0;
    if (validator != nullptr && !validator(span.ptr, span.len)) return 0;
    std::memcpy(buf, span.ptr, span.len);
    buf[span.len] = '\0';
    return 1;
}

int cloud_ssh_validate(const char *json, size_t len, cloud_ssh_params *out, const char **reason) {
    std::memset(out, 0, sizeof *out);
    if (!json_is_single_document(json, len)) {
        *reason = "malformed JSON";
        return -1;
    }
    json_span s;
    if (!raw_string_member(json, len, "cloudDeviceId", &s) || !cloud_ssh_uuid_valid(s.ptr, s.len)) {
        *reason = "invalid cloudDeviceId";
        return -1;
    }
    copy_span(out->cloud_device_id, sizeof out->cloud_device_id, s);
    if (!raw_string_member(json, len, "host", &s) || !host_valid(s.ptr, s.len)) {
        *reason = "invalid host";
        return -1;
    }
    copy_span(out->host, sizeof out->host, s);
    if (!raw_string_member(json, len, "user", &s) || s.len != 9 ||
        std::memcmp(s.ptr, "workspace", 9) != 0) {
        *reason = "user must be \"workspace\"";
        return -1;
    }
    if (!json_get_checked_string(json, len, "hostKey", out->host_key, sizeof out->host_key,
                                 ssh_host_key_valid)) {
        *reason = "invalid hostKey";
        return -1;
    }
    json_type type;
    if (json_find_key(json, len, "port", &type, &s) != 1 || type != JSON_NUMBER ||
        !port_valid(s.ptr, s.len, &out->port)) {
        *reason = "invalid port";
        return -1;
    }
    if (json_find_key(json, len, "profile", &type, &s) == 1 &&
        !json_get_checked_string(json, len, "profile", out->profile, sizeof out->profile,
                                 profile_name_valid)) {
        *reason = "invalid profile";
        return -1;
    }
    return 0;
}

long cloud_ssh_config_json(const cloud_ssh_params *p, char *buf, size_t size) {
    return json_writer_at(buf, size)
        .raw("{\"cloudDeviceId\":")
        .str(p->cloud_device_id)
        .raw(",\"host\":")
        .str(p->host)
        .raw(",\"port\":")
        .num(p->port)
        .raw(",\"user\":\"workspace\",\"hostKey\":")
        .str(p->host_key)
        .raw(",\"profile\":")
        .str(p->profile)
        .raw("}")
        .done();
}

int job_cloud_ssh_key(const char *, size_t, job_emit_fn, void *) {
    return -1;
}

int job_cloud_ssh_config(const char *payload, size_t len, job_emit_fn emit, void *emit_ctx) {
    cloud_ssh_params p;
    const char *reason = nullptr;
    if (cloud_ssh_validate(payload, len, &p, &reason) != 0) {
        std::fprintf(stderr, "cloud-ssh: rejected config (%s)\n", reason);
        return -1;
    }
    char frame[FRAME_CLOUD_SSH_READY_CAP];
    const long n = frame_cloud_ssh_ready(frame, sizeof frame, p.cloud_device_id, 0);
    if (n < 0) return -1;
    return emit(emit_ctx, frame, static_cast<size_t>(n));
}
