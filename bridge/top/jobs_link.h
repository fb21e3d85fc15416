#pragma once
// Connects the job workers, the preview relay, the tool probe and the cloud SSH handler to
// the agent: the two job callbacks that turn worker results into frames, and the handlers the
// dispatcher hands preview requests, device function calls and cloud SSH messages to.

#include <cstddef>

#include "bridge/jobs/jobs.h"

struct bridge_ctx;

// Hands the dispatcher the preview, device-function ("scan_tools", "preview_register_port")
// and cloud SSH handlers.
void jobs_link_init(bridge_ctx *ctx);

// The frame callback of jobs_pump: a tool-probe frame becomes a function-call result, every
// other kind's frame is a finished message for the backend. 0 sent, -1 not sent.
int agent_on_job_frame(void *ctx, job_slot *slot, const uint8_t *frame, size_t len);
// The done callback of jobs_pump: the answers a failed (or silent) job still owes.
void agent_on_job_done(void *ctx, const job_slot *slot, int ok, const char *error);

// Admission of a "preview:http_request" payload object: the port check, then a kind 2 job;
// refusals become error chunks when the request has an id.
void preview_admit(bridge_ctx *ctx, const char *payload, size_t len);

// A "cloud_ssh_offer" (offer 1) or "cloud_ssh_config" (offer 0) message. Inactive unless
// cloud SSH is enabled and the backend key pinned, which this platform never is.
void cloud_ssh_handle_message(bridge_ctx *ctx, int offer, const char *text, size_t len);
// Sends "cloud_ssh_ready" with "ready": false while the connection is open.
void cloud_ssh_send_not_ready(bridge_ctx *ctx, const char *cloud_device_id);
