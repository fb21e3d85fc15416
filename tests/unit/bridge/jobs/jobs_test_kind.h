#pragma once
// The job kind that exists only for the tests of the job mechanism.

#include <cstddef>

#include "bridge/jobs/jobs.h"

constexpr int JOB_KIND_TEST = 101;
int job_test_kind(const char *payload, size_t len, job_emit_fn emit, void *emit_ctx);
