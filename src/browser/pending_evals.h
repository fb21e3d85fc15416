// PENDING_EVALS: the evaluations waiting for their page's answer, process-wide, under one lock
// that is never held together with another lock or while the pane registry is in use.
#pragma once

#include "base/one_shot.h"

#include <string>
#include <vector>

namespace quellmoth::browser {

struct EvalOutcome {
    bool ok = false;
    std::string text;  // the whole answer message when ok, else the error text
};

struct PendingEval {
    std::string pane_id;
    Sender<EvalOutcome> reply;
};

inline constexpr const char *kNavigatedAway = "page navigated away before answering — retry";
inline constexpr const char *kBrowserClosed = "browser closed";

// Stores the entry; one already stored under the id is released without a value.
void pending_insert(const std::string &request_id, PendingEval entry);
// Takes the entry out, whichever pane it names, without completing it. True when one was there.
bool pending_remove(const std::string &request_id);
// Completes the entry with the answer when it is there and belongs to pane_id; else nothing.
void pending_answer(const std::string &request_id, const std::string &pane_id, std::string text);
// Ends every evaluation of the pane with the message.
void fail_pending_evals(const std::string &pane_id, const std::string &message);
size_t pending_count();

}  // namespace quellmoth::browser
