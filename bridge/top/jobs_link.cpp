#include "bridge/top/jobs_link.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bridge/base/json.h"
#include "bridge/base/net.h"
#include "bridge/device/creds.h"
#include "bridge/jobs/cloud_ssh.h"
#include "bridge/jobs/preview.h"
#include "bridge/top/agent.h"
#include "bridge/top/agent_send.h"

namespace {

bridge_ctx *agent(void *arg) {
    return static_cast<bridge_ctx *>(arg);
}

void scan_tools(bridge_ctx *ctx, const char *args, size_t args_len, const char *rid, size_t rid_len,
                const char *aid, size_t aid_len, const char *eid, size_t eid_len) {
    auto fail = [&](const char *text) {
        send_fc_error(ctx, rid, rid_len, aid, aid_len, eid, eid_len, text);
    };
    json_span raw;
    if (args == nullptr || !json_get_string_span(args, args_len, "entries", &raw))
        return fail("scan_tools requires args.entries");
    char *entries = static_cast<char *>(std::malloc(raw.len + 1));
    if (entries == nullptr) return fail("out of memory");
    const long n = json_unescape(raw.ptr, raw.len, entries, raw.len + 1);
    if (n < 0) {
        std::free(entries);
        return fail("scan_tools: malformed args.entries");
    }
    int rc = 1;
    if (jobs_count_kind(ctx->jobs, JOB_KIND_TOOL_PROBE) > 0) {
        rc = -2;
    } else {
        rc = jobs_start(ctx->jobs, JOB_KIND_TOOL_PROBE, entries, static_cast<size_t>(n), now_ms(),
                        JOB_TIMEOUT_TOOL_PROBE_MS, rid, rid_len, aid, aid_len, eid, eid_len);
    }
    std::free(entries);
    if (rc == -2) return fail("scan_tools already running");
    if (rc != 0) return fail("scan_tools: failed to start worker");
}

void register_port(bridge_ctx *ctx, const char *args, size_t args_len, const char *rid,
                   size_t rid_len, const char *aid, size_t aid_len, const char *eid,
                   size_t eid_len) {
    int32_t port = 0;
    char text[96];
    if (args == nullptr || !json_get_int(args, args_len, "port", &port) || port < 1 ||
        port > 65535) {
        send_fc_error(ctx, rid, rid_len, aid, aid_len, eid, eid_len,
                      "preview_register_port requires args.port (1-65535)");
        return;
    }
    char err[160];
    if (preview_probe_listener(port, err, sizeof err) != 0) {
        std::snprintf(text, sizeof text, "Nothing is listening on 127.0.0.1:%ld",
                      static_cast<long>(port));
        send_fc_error(ctx, rid, rid_len, aid, aid_len, eid, eid_len, text);
        return;
    }
    preview_ports_add(port);
    const int n = std::snprintf(text, sizeof text, "{\"port\":%ld,\"registered\":true}",
                                static_cast<long>(port));
    send_fc_result(ctx, rid, rid_len, aid, aid_len, eid, eid_len, text, static_cast<size_t>(n));
    std::fprintf(stderr, "preview: port %ld registered\n", static_cast<long>(port));
}

}  // namespace

int agent_on_job_frame(void *arg, job_slot *slot, const uint8_t *frame, size_t len) {
    bridge_ctx *ctx = agent(arg);
    if (slot->kind == JOB_KIND_TOOL_PROBE) {
        return send_fc_result(ctx, slot->request_id, slot->request_id_len, slot->agent_id,
                              slot->agent_id_len, slot->edge_id, slot->edge_id_len,
                              reinterpret_cast<const char *>(frame), len);
    }
    return agent_send_json(ctx, reinterpret_cast<const char *>(frame), len) == 0 ? 0 : -1;
}

void agent_on_job_done(void *arg, const job_slot *slot, int ok, const char *error) {
    bridge_ctx *ctx = agent(arg);
    const char *reason = error != nullptr ? error : "unknown";
    // Every accepted configuration gets its one answer, also from a worker that said nothing.
    if (slot->kind == JOB_KIND_CLOUD_SSH_CONFIG && slot->frames == 0 && slot->request_id_len > 0)
        cloud_ssh_send_not_ready(ctx, slot->request_id);
    if (ok) return;
    char text[192];
    switch (slot->kind) {
        case JOB_KIND_CLOUD_SSH_KEY:
        case JOB_KIND_CLOUD_SSH_CONFIG:
            std::fprintf(stderr, "cloud-ssh: worker failed (%s)\n", reason);
            break;
        case JOB_KIND_PREVIEW:
            if (slot->request_id_len == 0) break;
            std::snprintf(text, sizeof text, "preview: fetch failed (%s)", reason);
            send_preview_error(ctx, slot->request_id, slot->request_id_len, text);
            break;
        case JOB_KIND_TOOL_PROBE:
            std::snprintf(text, sizeof text, "scan_tools failed (%s)", reason);
            send_fc_error(ctx, slot->request_id, slot->request_id_len, slot->agent_id,
                          slot->agent_id_len, slot->edge_id, slot->edge_id_len, text);
            std::fprintf(stderr, "CLI tool probe failed: %s\n", reason);
            break;
        default:
            break;
    }
}

void preview_admit(bridge_ctx *ctx, const char *payload, size_t len) {
    // The id travels unescaped, like every other id the agent echoes; the writer escapes it.
    char rid[JOB_ID_CAP + 48];
    long rid_len = 0;
    json_span raw;
    if (json_get_string_span(payload, len, "requestId", &raw)) {
        rid_len = json_unescape(raw.ptr, raw.len, rid, sizeof rid);
        if (rid_len < 0) rid_len = 0;
    }
    const size_t idn = static_cast<size_t>(rid_len);
    char err[128];
    if (preview_ports_check(payload, len, err, sizeof err) != 0) {
        if (idn > 0) send_preview_error(ctx, rid, idn, err);
        return;
    }
    if (jobs_start(ctx->jobs, JOB_KIND_PREVIEW, payload, len, now_ms(), JOB_TIMEOUT_PREVIEW_MS, rid,
                   idn, nullptr, 0, nullptr, 0) == 0)
        return;
    if (idn > 0) {
        send_preview_error(ctx, rid, idn,
                           jobs_count_kind(ctx->jobs, JOB_KIND_PREVIEW) >= JOBS_MAX
                               ? "preview: too many concurrent requests"
                               : "preview: failed to start worker");
    }
}

void jobs_link_init(bridge_ctx *ctx) {
    dispatch_hooks &h = ctx->dispatch.hooks;
    h.preview_request = [](void *a, const char *payload, size_t len) {
        preview_admit(agent(a), payload, len);
    };
    h.scan_tools = [](void *a, const char *args, size_t args_len, const char *rid, size_t rid_len,
                      const char *aid, size_t aid_len, const char *eid, size_t eid_len) {
        scan_tools(agent(a), args, args_len, rid, rid_len, aid, aid_len, eid, eid_len);
    };
    h.register_port = [](void *a, const char *args, size_t args_len, const char *rid,
                         size_t rid_len, const char *aid, size_t aid_len, const char *eid,
                         size_t eid_len) {
        register_port(agent(a), args, args_len, rid, rid_len, aid, aid_len, eid, eid_len);
    };
    h.cloud_ssh = [](void *a, int offer, const char *text, size_t len) {
        cloud_ssh_handle_message(agent(a), offer, text, len);
    };
}

// ---- Messages (daemon) ---------------------------------------------------------------------

void cloud_ssh_send_not_ready(bridge_ctx *ctx, const char *cloud_device_id) {
    char frame[FRAME_CLOUD_SSH_READY_CAP];
    const long n = frame_cloud_ssh_ready(frame, sizeof frame, cloud_device_id, 0);
    if (n > 0) agent_send_json(ctx, frame, static_cast<size_t>(n));
}

void cloud_ssh_handle_message(bridge_ctx *ctx, int offer, const char *text, size_t len) {
    if (!ctx->cloud_ssh_enabled || !ctx->backend_key_pinned) {
        std::fprintf(stderr, "cloud-ssh: ignoring %s (not enabled on this bridge)\n",
                     offer ? "offer" : "config");
        return;
    }
    if (offer) {
        if (jobs_count_kind(ctx->jobs, JOB_KIND_CLOUD_SSH_KEY) > 0) return;
        char payload[640];
        const long pos = json_writer_at(payload, sizeof payload)
                             .raw("{\"profile\":")
                             .str(creds_current_profile())
                             .raw("}")
                             .done();
        if (pos < 0 || jobs_start(ctx->jobs, JOB_KIND_CLOUD_SSH_KEY, payload,
                                  static_cast<size_t>(pos), now_ms(), JOB_TIMEOUT_CLOUD_SSH_KEY_MS,
                                  nullptr, 0, nullptr, 0, nullptr, 0) != 0)
            std::fprintf(stderr, "cloud-ssh: failed to start key worker\n");
        return;
    }
    cloud_ssh_params p;
    const char *reason = nullptr;
    if (cloud_ssh_validate(text, len, &p, &reason) != 0) {
        std::fprintf(stderr, "cloud-ssh: rejected config (%s)\n", reason);
        json_span id;
        if (json_get_string_span(text, len, "cloudDeviceId", &id) && id.len <= 63 &&
            cloud_ssh_uuid_valid(id.ptr, id.len)) {
            char cid[64];
            std::memcpy(cid, id.ptr, id.len);
            cid[id.len] = '\0';
            cloud_ssh_send_not_ready(ctx, cid);
        }
        return;
    }
    if (jobs_count_kind(ctx->jobs, JOB_KIND_CLOUD_SSH_CONFIG) > 0) {
        std::fprintf(stderr, "cloud-ssh: config already being applied; ignoring duplicate\n");
        return;
    }
    std::snprintf(p.profile, sizeof p.profile, "%s", creds_current_profile());
    char payload[640];
    const long n = cloud_ssh_config_json(&p, payload, sizeof payload);
    if (n < 0 || jobs_start(ctx->jobs, JOB_KIND_CLOUD_SSH_CONFIG, payload, static_cast<size_t>(n),
                            now_ms(), JOB_TIMEOUT_CLOUD_SSH_CONFIG_MS, p.cloud_device_id,
                            std::strlen(p.cloud_device_id), nullptr, 0, nullptr, 0) != 0)
        cloud_ssh_send_not_ready(ctx, p.cloud_device_id);
}
