// Tool operations on the user's machines (rpc/device.js toolOp, cancelToolOp, scanTools) as a
// test arranges them.
//
// Controls:
//   device.toolOpLoseReply {count?}  the next `count` (default 1) toolOp answers are lost with
//                                    HTTP 503; each operation still runs on the machine and its
//                                    result still streams as "device:tool_output"
//   device.toolOps                   -> {calls: [{deviceId, toolKey, kind, operationId, cmd}],
//                                       running: [operationId]}
import { toolOpsState } from '../model/toolOps.js';

export function attach(ctx) {
  ctx.control('device.toolOpLoseReply', ({ count = 1 }) => {
    toolOpsState(ctx.state).loseReplies = count;
    return { ok: true };
  });
  ctx.control('device.toolOps', () => {
    const ops = toolOpsState(ctx.state);
    return { calls: ops.calls.slice(), running: [...ops.running.keys()] };
  });
}
