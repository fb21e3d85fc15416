// The app's own copy through the clipboard plugin, beside a snippet-like frame (sandboxed
// srcdoc) and a preview of another origin that try to read and replace the clipboard, first
// without a click and then under one. Each result goes to the test as a report line.
const report = (line) => fetch('/__test/report?' + encodeURIComponent(line));
const settle = (p) => p.then((v) => 'ok ' + JSON.stringify(v), (e) => 'err ' + e);
const ipc = window.__QUELLMOTH_IPC__;

function frame(id, attrs) {
  const f = document.createElement('iframe');
  f.id = id;
  for (const [k, v] of Object.entries(attrs)) f.setAttribute(k, v);
  document.body.appendChild(f);
}

async function main() {
  if (!ipc) return report('no page global');
  await ipc.invoke('plugin:window|set_title', { value: 'Clipboard Fixture' });
  window.addEventListener('message', (e) => {
    if (e.data && typeof e.data.frame === 'string') report(`frame ${e.data.frame} ${e.data.line}`);
  });
  document.getElementById('copy').addEventListener('click', async () => {
    await report('copy ' + (await settle(ipc.invoke('plugin:clipboard-manager|write_text', { text: 'app-copy-ok' }))));
    await report('read ' + (await settle(ipc.invoke('plugin:clipboard-manager|read_text'))));
  });
  const foreign = await ipc.invoke('get_env_var', { name: 'QM_FOREIGN_URL' });
  frame('snippet', { name: 'snippet', srcdoc: '<script src="qmapp://localhost/clip-probe.js"><\/script>', sandbox: 'allow-scripts allow-popups allow-modals allow-forms' });
  frame('preview', { name: 'preview', src: foreign + 'foreign-site/clip-probe.html', sandbox: 'allow-scripts allow-same-origin allow-popups allow-modals allow-forms' });
  await report('ready');
}

main().catch((e) => report('error ' + e));
