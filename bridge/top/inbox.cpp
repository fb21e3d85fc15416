#include "bridge/top/inbox.h"

#include <cstdlib>
#include <cstring>

#include "bridge/base/net.h"
#include "bridge/base/random.h"

int inbox_push(inbox_queue *q, const char *text, size_t len) {
    inbox_entry *e = static_cast<inbox_entry *>(std::malloc(sizeof(inbox_entry) + len));
    if (!e) return -1;
    e->next = nullptr;
    e->len = len;
    std::memcpy(e->text, text, len);
    if (q->tail) {
        q->tail->next = e;
    } else {
        q->head = e;
    }
    q->tail = e;
    q->count++;
    q->bytes += len;
    return 0;
}

static inbox_entry *take_head(inbox_queue *q) {
    inbox_entry *e = q->head;
    q->head = e->next;
    if (!q->head) q->tail = nullptr;
    q->count--;
    q->bytes -= e->len;
    return e;
}

size_t inbox_drain(inbox_queue *q, int64_t budget_ms,
                   void (*fn)(void *arg, const char *text, size_t len), void *arg,
                   bool (*may_take)(void *arg, const char *text, size_t len)) {
    const int64_t start = now_ms();
    size_t handed = 0;
    while (q->head && (handed == 0 || now_ms() - start < budget_ms)) {
        if (may_take && !may_take(arg, q->head->text, q->head->len)) break;
        // Taken off first: the handler may queue more, which then waits behind the rest.
        inbox_entry *e = take_head(q);
        fn(arg, e->text, e->len);
        secure_wipe(e->text, e->len);
        std::free(e);
        handed++;
    }
    return handed;
}

void inbox_free(inbox_queue *q) {
    while (q->head) {
        inbox_entry *e = take_head(q);
        secure_wipe(e->text, e->len);
        std::free(e);
    }
    std::memset(q, 0, sizeof *q);
}

bool inbox_full(const inbox_queue *q) {
    return q->bytes >= INBOX_MAX_BYTES;
}
