// What each realtime topic does to the query cache. Handlers only patch or invalidate entries;
// operations on a todo's messages wait in the operation buffer until its snapshot is loaded.
import { trpc } from '../api/trpc';
import { queryClient } from '../api/queryClient';
import type { Block, Device, Edge, Message, Project, TodoRow } from '../api/router';
import {
  addTodoRow,
  cachedTodo,
  ensureMessage,
  findTodoRow,
  invalidate,
  invalidateBilling,
  patchBlock,
  patchEntries,
  patchMessage,
  patchProjects,
  patchTodo,
  patchTodoRows,
} from './cache';
import { GONE_STATUSES, type TodoStatus } from './messageTypes';
import { opBuffer, streams } from './todoState';
import { services } from './services';
import { deliverNotification, type FeedEntry } from './notifications';
import { handlePresence } from './presence';
import { deliverToolOutput } from './devices';
import { noteCancelledMessages } from './cancelledMessages';
import { reportPayment } from './payments';

// eslint-disable-next-line @typescript-eslint/no-explicit-any -- a payload's fields are read as each topic's message says, and coerced where they are used
type Payload = Record<string, any>;
export type TopicHandler = (payload: Payload) => void;

const onTodo = (p: Payload, op: () => void) => opBuffer.run(String(p.todoId), op);

function statusPatch(p: Payload): Partial<TodoRow> {
  const out: Partial<TodoRow> = { status: p.status };
  for (const k of ['content', 'groupTag', 'lastActivityAt', 'statusRev', 'autoDone'] as const) {
    if (p[k] !== undefined) (out as Record<string, unknown>)[k] = p[k];
  }
  return out;
}

// A status change reaches every copy of the todo; an older revision never overwrites a newer one.
function applyStatus(p: Payload): void {
  const patch = statusPatch(p);
  const newer = (old: { statusRev?: number }) => typeof p.statusRev !== 'number' || typeof old.statusRev !== 'number' || p.statusRev >= old.statusRev;
  patchTodoRows(p.todoId, (row) => (newer(row) ? { ...row, ...patch } : row));
  patchTodo(p.todoId, (todo) => (newer(todo) ? { ...todo, ...patch } : todo));
  // A sub-todo's status also shows in its parent's list of the todos it launched.
  patchEntries<TodoRow[]>(trpc.todo.listChildren.pathKey(), (list) =>
    Array.isArray(list) && list.some((c) => c.id === p.todoId) ? list.map((c) => (c.id === p.todoId && newer(c) ? { ...c, ...patch } : c)) : list,
  );
}

const isGone = (s: unknown) => GONE_STATUSES.includes(s as TodoStatus);

function todoRowOf(projectId: string, t: Payload): TodoRow {
  return {
    id: t.id,
    projectId,
    agentSettingsId: t.agentSettingsId,
    status: t.status,
    content: t.content,
    messageCount: Array.isArray(t.messageIds) ? t.messageIds.length : 0,
    groupTag: t.groupTag,
    privateOwnerId: t.privateOwnerId,
    createdAt: t.createdAt,
    lastActivityAt: t.lastActivityAt,
    scheduledTimestamp: t.scheduledTimestamp ?? 0,
    contributorIds: t.contributorIds,
    parentTodoId: t.parentTodoId,
  } as TodoRow;
}

function setBlock(p: Payload, fields: Partial<Block>): void {
  onTodo(p, () => patchBlock(p.todoId, p.messageId, p.blockId, (b) => ({ ...b, ...fields })));
}

function mergeUpdates(block: Block, updates: Payload): Block {
  const { $append, ...rest } = updates;
  const next: Block = { ...block, ...rest };
  if ($append && typeof $append === 'object') {
    for (const [k, v] of Object.entries($append as Payload)) {
      if (!Array.isArray(v)) continue;
      const before = Array.isArray(next[k]) ? (next[k] as unknown[]) : [];
      next[k] = [...before, ...v];
    }
  }
  return next;
}

function upsertById<T extends { id: string }>(list: T[] | undefined, id: string, fn: (old: T | undefined) => T | null): T[] | undefined {
  if (!list) return list;
  const i = list.findIndex((x) => x.id === id);
  const next = fn(i >= 0 ? list[i] : undefined);
  if (i < 0) return next ? [...list, next] : list;
  const out = list.slice();
  if (next) out[i] = next;
  else out.splice(i, 1);
  return out;
}

const sandboxToast = 'sandbox-provision-error';

export const topicHandlers: Record<string, TopicHandler> = {
  'todo:new': (p) => {
    const t = p.todo as Payload | undefined;
    if (!t?.id) return;
    const row = todoRowOf(p.projectId, t);
    addTodoRow(row);
    patchProjects((projects) => {
      const i = projects.findIndex((pr) => pr.id === p.projectId);
      const project = projects[i] as (Project & { todoIds?: string[] }) | undefined;
      if (!project?.todoIds || project.todoIds.includes(row.id)) return projects;
      const next = projects.slice();
      next[i] = { ...project, todoIds: [...project.todoIds, row.id] } as Project;
      return next;
    });
    if (row.groupTag) invalidate(trpc.project.groups.queryKey({ projectId: p.projectId }));
    if (row.parentTodoId) invalidate(trpc.todo.listChildren.queryKey({ todoId: row.parentTodoId }));
    if (row.status === 'PROPOSED') invalidate(trpc.agentSettings.list.pathKey());
  },
  'todo:new_message': (p) => {
    const contributor = (ids: string[] | undefined) => (p.role === 'user' && p.userId && !(ids ?? []).includes(p.userId) ? [...(ids ?? []), p.userId] : ids);
    patchTodoRows(p.todoId, (r) => ({ ...r, messageCount: p.messageCount ?? r.messageCount, contributorIds: contributor(r.contributorIds) }));
    patchTodo(p.todoId, (t) => ({ ...t, messageCount: p.messageCount ?? t.messageCount, contributorIds: contributor(t.contributorIds) }));
  },
  'todo:new_message_created': (p) =>
    onTodo(p, () =>
      patchTodo(p.todoId, (t) => {
        if (t.messages.some((m) => m.id === p.messageId)) return t;
        const { todoId: _t, messageId, blocks, ...rest } = p;
        const message: Message = { ...rest, id: messageId, blocks: Array.isArray(blocks) ? blocks : [], streaming: !Array.isArray(blocks) || blocks.length === 0 };
        return { ...t, messages: [...t.messages, message] };
      }),
    ),
  'todo:msg_queue_update': (p) =>
    onTodo(p, () =>
      patchTodo(p.todoId, (t) => {
        const ids = new Set<string>(p.messageIds ?? []);
        if (p.state === 'cancelled') {
          noteCancelledMessages(ids);
          return { ...t, messages: t.messages.filter((m) => !ids.has(m.id)) };
        }
        let messages = t.messages.map((m) => (ids.has(m.id) ? { ...m, queued: false } : m));
        if (p.state === 'dequeued' && p.afterMessageId) {
          const moved = messages.filter((m) => ids.has(m.id));
          messages = messages.filter((m) => !ids.has(m.id));
          const at = messages.findIndex((m) => m.id === p.afterMessageId);
          if (at >= 0) messages.splice(at + 1, 0, ...moved);
          else messages.push(...moved);
        }
        return { ...t, messages };
      }),
    ),
  'todo:message_removed': (p) => onTodo(p, () => patchTodo(p.todoId, (t) => ({ ...t, messages: t.messages.filter((m) => m.id !== p.messageId) }))),
  'todo:msg_start': (p) => onTodo(p, () => ensureMessage(p.todoId, p.messageId, { userId: p.userId, parentBlockId: p.parentBlockId })),
  'block:start_universal': (p) =>
    onTodo(p, () => {
      ensureMessage(p.todoId, p.messageId);
      const { todoId: _t, messageId: _m, blockId, block_type, parentBlockId, ...rest } = p;
      patchMessage(p.todoId, p.messageId, (m) =>
        m.blocks.some((b) => b.id === blockId)
          ? m
          : { ...m, blocks: [...m.blocks, { ...rest, id: blockId, type: block_type, parentBlockId, status: 'PENDING', generationCompleted: false, content: '' }] },
      );
    }),
  'block:message': (p) =>
    onTodo(p, () => {
      ensureMessage(p.todoId, p.messageId);
      streams.append({ todoId: p.todoId, messageId: p.messageId, blockId: p.blockId }, String(p.content ?? ''));
    }),
  BLOCK_UPDATE: (p) => onTodo(p, () => patchBlock(p.todoId, p.messageId, p.blockId, (b) => mergeUpdates(b, (p.updates ?? {}) as Payload))),
  'block:end': (p) =>
    onTodo(p, () => {
      streams.flush({ todoId: p.todoId, messageId: p.messageId, blockId: p.blockId });
      patchBlock(p.todoId, p.messageId, p.blockId, (b) => ({ ...b, generationCompleted: true }));
    }),
  'todo:msg_done': (p) =>
    onTodo(p, () =>
      patchMessage(p.todoId, p.messageId, (m) => ({
        ...m,
        streaming: false,
        ...(p.systemPrompt !== undefined ? { systemPrompt: p.systemPrompt } : {}),
        ...(p.toolSchemas !== undefined ? { toolSchemas: p.toolSchemas } : {}),
      })),
    ),
  'todo:msg_meta_ai': (p) => appendRunMeta(p),
  'todo:msg_meta_usr': (p) => appendRunMeta(p),
  'todo:msg_stop_sequence': (p) => onTodo(p, () => patchMessage(p.todoId, p.messageId, (m) => ({ ...m, stop_sequence: p.stop_sequence }))),
  'block:diff_result': (p) => setBlock(p, { originalContent: p.originalContent, modifiedContent: p.aiGeneratedContent }),
  'frontend:file_chunk_result': (p) => {
    if (!p.todoId || !p.messageId || !p.blockId) return;
    setBlock(p, { originalContent: p.content, initialOriginalContent: p.initialOriginalContent ?? p.content });
  },
  'block:save_result': (p) => {
    if (!p.messageId) {
      invalidate(trpc.todo.get.queryKey({ todoId: p.todoId }));
      return;
    }
    setBlock(p, { result: p.result });
  },
  'block:sh_msg_start': (p) => setBlock(p, { result: '' }),
  'block:sh_msg_result': (p) => onTodo(p, () => patchBlock(p.todoId, p.messageId, p.blockId, (b) => ({ ...b, result: (b.result ?? '') + (p.content ?? '') }))),
  'block:sh_done': (p) => setBlock(p, { status: 'COMPLETED' }),
  'todo:status': (p) => applyStatus(p),
  'project:status': (p) => {
    const known = findTodoRow(p.todoId) ?? cachedTodo(p.todoId);
    const before = known?.status;
    const unknown = before === undefined;
    // A todo that leaves its group for the unsorted one is pushed with a null tag, which names no
    // group; the group it left still counts it until the groups are fetched again.
    const leftGroup = p.groupTag === null && Boolean(known?.groupTag);
    applyStatus(p);
    const listChange = unknown || isGone(p.status) || isGone(before);
    if (listChange) {
      invalidate(trpc.project.list.pathKey());
      if (!isGone(p.status)) invalidate(trpc.todo.list.pathKey());
    }
    if (typeof p.groupTag === 'string' || leftGroup || listChange) invalidate(trpc.project.groups.queryKey({ projectId: p.projectId }));
  },
  'context:summary_updated': (p) => {
    const s = p.summary as { timestamp?: unknown; messageIds?: unknown } | undefined;
    if (s) {
      queryClient().setQueryData<unknown[]>(trpc.context.getSummaries.queryKey({ todoId: p.todoId }), (old) => {
        const list = (old ?? []) as { timestamp?: unknown; messageIds?: unknown }[];
        const same = list.some((x) => x.timestamp === s.timestamp && JSON.stringify(x.messageIds) === JSON.stringify(s.messageIds));
        return same ? old : [...list, s];
      });
    }
    invalidate(trpc.todo.get.queryKey({ todoId: p.todoId }));
  },
  'context:info_updated': (p) =>
    queryClient().setQueriesData({ queryKey: trpc.context.getContextInfo.queryKey({ todoId: p.todoId }) }, (old) =>
      old ? { ...(old as object), usedTokens: p.usedTokens, contextWindow: p.contextWindow, model: p.model } : old,
    ),
  'predict:reply_updated': (p) => onTodo(p, () => patchMessage(p.todoId, p.messageId, (m) => ({ ...m, predictedReply: p.predictedReply }))),
  'todo:comment_update': (p) => {
    if (!p.todoId) return;
    const key = trpc.comment.list.queryKey({ todoId: p.todoId });
    if (p.kind === 'refresh' || !p.comment) {
      invalidate(key);
      return;
    }
    queryClient().setQueryData<{ id: string }[]>(key, (old) => (p.kind === 'deleted' ? old?.filter((c) => c.id !== p.comment.id) : upsertById(old, p.comment.id, () => p.comment)));
  },
  'business_context:updated': (p) => {
    if (p.context?.projectId) queryClient().setQueryData(trpc.businessContext.get.queryKey({ projectId: p.context.projectId }), p.context);
  },
  'resource:content_updated': (p) => queryClient().setQueryData(trpc.resource.getContent.queryKey({ uri: p.uri, projectId: p.projectId }), p.content),
  'hexgrid:updated': (p) => invalidate(trpc.hexGrid.listGrids.queryKey({ projectId: p.projectId })),
  'project:surfaces_updated': (p) => invalidate(trpc.project.surfaces.queryKey({ projectId: p.projectId })),
  'project:kill_switch': () => invalidate(trpc.project.list.pathKey()),
  'sandbox:state': (p) => {
    const sb = (p.sandbox ?? {}) as Payload;
    if (sb.state === 'error') {
      services().toast('warning', 'Your private computer failed to start', sb.error ? String(sb.error) : undefined, { id: sandboxToast });
      invalidate(trpc.device.cloud.pathKey());
    }
    if (sb.kind === 'lite') {
      const running = sb.state === 'running';
      let known = false;
      patchEntries<Device[]>(trpc.device.list.pathKey(), (old) =>
        old.some((d) => d.identity?.sandboxId === sb.id)
          ? old.map((d) => {
              if (d.identity?.sandboxId !== sb.id) return d;
              known = true;
              return { ...d, status: running ? 'ONLINE' : 'OFFLINE' };
            })
          : old,
      );
      if (running && !known) invalidate(trpc.device.list.pathKey());
    }
    if (sb.device_id) invalidate(trpc.device.cloud.pathKey());
  },
  'device:status': (p) => {
    const cloud = queryClient().getQueriesData<Device[] | Device | null>({ queryKey: trpc.device.cloud.pathKey() });
    if (cloud.some(([, d]) => (Array.isArray(d) ? d.some((x) => x.id === p.deviceId) : d?.id === p.deviceId))) invalidate(trpc.device.cloud.pathKey());
    patchEntries<Device[]>(trpc.device.list.pathKey(), (old) =>
      upsertById(old, p.deviceId, (d) => (p.deleted ? null : p.device ? ({ ...d, ...p.device, id: p.deviceId } as Device) : d ? { ...d, status: p.status } : null))!,
    );
  },
  'device:tool_output': (p) => deliverToolOutput(p),
  'edge:status': (p) =>
    patchEntries<Edge[]>(trpc.edge.list.pathKey(), (old) =>
      upsertById(old, p.edgeId, (e) => (p.edge ? { ...e, ...p.edge, id: p.edgeId } : e ? { ...e, status: p.status } : null))!,
    ),
  EDGE_CONFIG_UPDATE: (p) => {
    const { edgeId, ...fields } = p;
    const patch = Object.fromEntries(Object.entries(fields).filter(([, v]) => v !== undefined));
    patchEntries<Edge[]>(trpc.edge.list.pathKey(), (old) => upsertById(old, edgeId, (e) => (e ? { ...e, ...patch } : null))!);
  },
  'notification:changed': (p) => {
    invalidate(trpc.feed.list.pathKey());
    invalidate(trpc.activationOffer.list.pathKey());
    if (p.created) void deliverNotification(p.created as FeedEntry);
  },
  NOTIFY: (p) => {
    const severity = (p.severity ?? 'warning') as 'error' | 'warning' | 'info' | 'success';
    services().toast(severity, String(p.title ?? ''), p.message ? String(p.message) : undefined);
    if (severity === 'error') services().systemNotification(String(p.title ?? ''), String(p.message ?? ''));
  },
  'frontend:presence': (p) => handlePresence(p),
  'payment:status': (p) => {
    invalidate(trpc.billing.getPaymentMethods.pathKey());
    if (p.status === 'payment_method_deleted') services().toast('success', 'Payment Method Deleted', 'Payment method deleted successfully');
    else if (p.status === 'payment_method_deletion_failed') services().toast('error', 'Deletion Failed', `Failed to delete payment method: ${p.error || 'Unknown error'}`);
  },
  'payment:webhook': (p) => {
    const paymentIntentId = typeof p.paymentIntentId === 'string' ? p.paymentIntentId : null;
    if (p.status === 'payment_succeeded' || p.status === 'payment_processing_failed') {
      invalidateBilling();
      reportPayment({ paymentIntentId, succeeded: p.status === 'payment_succeeded', error: p.error ? String(p.error) : null });
    }
    if (p.status === 'payment_succeeded') {
      const amount = Number(p.subtotal ?? 0).toFixed(2);
      services().toast('success', 'Payment Successful', `$${amount} added to your account. New balance: ${p.newBalance}`);
    } else if (p.status === 'payment_processing_failed') {
      services().toast('error', 'Payment Failed', `Payment processing failed: ${p.error || 'Unknown error'}`);
    }
  },
};

function appendRunMeta(p: Payload): void {
  const runMeta = (p.$append as Payload | undefined)?.runMeta;
  if (!Array.isArray(runMeta) || runMeta.length === 0) return;
  onTodo(p, () => patchMessage(p.todoId, p.messageId, (m) => ({ ...m, runMeta: [...(Array.isArray(m.runMeta) ? m.runMeta : []), ...runMeta] })));
}
