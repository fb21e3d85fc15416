// The page's operation buffer and streamed-text batches, shared by the topic handlers and the
// todo subscriptions.
import { hasTodoSnapshot, patchBlock } from './cache';
import { OperationBuffer } from './opBuffer';
import { StreamCoalescer } from './streamText';

export const opBuffer = new OperationBuffer(hasTodoSnapshot);

export const streams = new StreamCoalescer(({ todoId, messageId, blockId }, text) =>
  patchBlock(todoId, messageId, blockId, (b) => ({ ...b, content: (b.content ?? '') + text })),
);
