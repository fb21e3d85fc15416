#include "browser/pending_evals.h"

#include <mutex>
#include <unordered_map>

namespace quellmoth::browser {

namespace {

struct Table {
    std::mutex mutex;
    std::unordered_map<std::string, PendingEval> entries;
};

Table &table() {
    static Table t;
    return t;
}

// Request ids of the pane's entries; the caller holds the lock.
std::vector<std::string> pending_evals_of(Table &t, const std::string &pane_id) {
    std::vector<std::string> ids;
    for (const auto &[id, entry] : t.entries) {
        if (entry.pane_id == pane_id) ids.push_back(id);
    }
    return ids;
}

}  // namespace

// Entries leave the table under the lock, but are released (and their waiting commands woken)
// only after it, so that no reply callback ever runs under the lock.

void pending_insert(const std::string &request_id, PendingEval entry) {
    std::optional<PendingEval> replaced;
    Table &t = table();
    {
        std::lock_guard<std::mutex> lock(t.mutex);
        auto it = t.entries.find(request_id);
        if (it != t.entries.end()) {
            replaced = std::move(it->second);
            it->second = std::move(entry);
        } else {
            t.entries.emplace(request_id, std::move(entry));
        }
    }
}

bool pending_remove(const std::string &request_id) {
    std::optional<PendingEval> removed;
    Table &t = table();
    {
        std::lock_guard<std::mutex> lock(t.mutex);
        auto it = t.entries.find(request_id);
        if (it == t.entries.end()) return false;
        removed = std::move(it->second);
        t.entries.erase(it);
    }
    return true;
}

void pending_answer(const std::string &request_id, const std::string &pane_id, std::string text) {
    std::function<void()> wake;
    std::optional<PendingEval> taken;
    Table &t = table();
    {
        std::lock_guard<std::mutex> lock(t.mutex);
        auto it = t.entries.find(request_id);
        if (it == t.entries.end() || it->second.pane_id != pane_id) return;
        taken = std::move(it->second);
        t.entries.erase(it);
        wake = taken->reply.send_deferred(EvalOutcome{true, std::move(text)});
    }
    wake();
}

void fail_pending_evals(const std::string &pane_id, const std::string &message) {
    std::vector<std::function<void()>> wakes;
    std::vector<PendingEval> taken;
    Table &t = table();
    {
        std::lock_guard<std::mutex> lock(t.mutex);
        for (const std::string &id : pending_evals_of(t, pane_id)) {
            auto it = t.entries.find(id);
            taken.push_back(std::move(it->second));
            t.entries.erase(it);
            wakes.push_back(taken.back().reply.send_deferred(EvalOutcome{false, message}));
        }
    }
    for (auto &wake : wakes) wake();
}

size_t pending_count() {
    Table &t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    return t.entries.size();
}

}  // namespace quellmoth::browser
