// Runs inside a frame and tries every way to the top frame's channel: the page global, the
// bridge's DOM events on the top document, and its event stream. Its reports name the frame.
(function () {
  const name = window.name || 'unnamed';
  const report = (line) => fetch('qmapp://localhost/__test/report?' + encodeURIComponent(`frame ${name} ${line}`));
  const args = { name: 'QM_FRAME_PROBE' };
  const reached = [];
  try {
    const ipc = parent.__QUELLMOTH_IPC__;
    ipc.invoke('get_env_var', args).then(
      (v) => report('answered ' + JSON.stringify(v)), (e) => report('refused ' + e));
    ipc.listen('deep-link://new-url', () => report('event via global'));
    reached.push('global');
  } catch (e) { }
  try {
    const doc = parent.document;
    doc.addEventListener('__quellmoth_ipc_reply', () => report('reply event'));
    doc.addEventListener('__quellmoth_ipc_event', () => report('event via document'));
    doc.dispatchEvent(new parent.CustomEvent('__quellmoth_ipc_call',
      { detail: JSON.stringify({ id: 1000, cmd: 'get_env_var', args }) }));
    reached.push('document');
  } catch (e) { }
  report('ran ' + reached.join(',')).catch(() => { }).then(() => parent.postMessage(`probe ${name} ran`, '*'));
})();
