// A scripted edge: answers the page's "get_skills" (FUNCTION_CALL_REQUEST_FRONT) and
// "frontend:file_chunk_request" for machines a test scripted, since the bridge agent speaks
// neither. device.exec (rpc/device.js) reads the same script.
//
// Controls:
//   edge.script {machineId, skills?, files?, fail?}  scripts a machine (an edge or device id):
//                                        skills [{name, kind, path, scope}], files {path: text},
//                                        fail {get_skills?, read?, exec?}: error texts
//   edge.scriptCalls                  -> {calls: [{kind, machineId, ...}]}
import { edgeScriptState } from '../model/edgeScript.js';
import { onFrontendMessage } from './web-frontend.js';

export function attach(ctx) {
  const es = edgeScriptState(ctx.state);
  ctx.control('edge.script', ({ machineId, skills = [], files = {}, fail = {} }) => {
    if (typeof machineId !== 'string' || !machineId) throw new Error('edge.script needs a machineId');
    es.machines.set(machineId, { skills, files, fail });
    return { ok: true };
  });
  ctx.control('edge.scriptCalls', () => ({ calls: es.calls }));

  onFrontendMessage(ctx.state, (tab, msg) => {
    const p = msg.payload ?? {};
    const send = (type, payload) => tab.open && tab.ws.send(JSON.stringify({ type, payload: { requestId: p.requestId, ...payload } }));
    if (msg.type === 'FUNCTION_CALL_REQUEST_FRONT' && p.functionName === 'get_skills') {
      const m = es.machines.get(p.edgeId);
      if (!m) return;
      es.calls.push({ kind: 'get_skills', machineId: p.edgeId, paths: p.args?.paths ?? [] });
      if (m.fail.get_skills) send('FUNCTION_CALL_RESULT_FRONT', { success: false, error: m.fail.get_skills });
      else send('FUNCTION_CALL_RESULT_FRONT', { success: true, result: m.skills });
    } else if (msg.type === 'frontend:file_chunk_request') {
      const m = es.machines.get(p.edgeId);
      if (!m) return;
      es.calls.push({ kind: 'file_chunk', machineId: p.edgeId, path: p.path, rootPath: p.rootPath });
      const ids = { todoId: p.todoId ?? null, messageId: p.messageId ?? null, blockId: p.blockId ?? null };
      if (m.fail.read || !(p.path in m.files)) send('frontend:file_chunk_result', { ...ids, error: m.fail.read ?? `No such file: ${p.path}` });
      else send('frontend:file_chunk_result', { ...ids, content: m.files[p.path] });
    }
  });
}
