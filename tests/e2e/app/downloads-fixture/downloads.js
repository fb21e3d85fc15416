// Saves of the page's own object URLs, as the web UI saves an export: an anchor with a download
// name, twice with the same name, and one opened without a name, each after the one before has
// ended. Each end the native side tells goes to the test as a report line.
const report = (line) => fetch('/__test/report?' + encodeURIComponent(line));
const ipc = window.__QUELLMOTH_IPC__;

function save(text, name) {
  const url = URL.createObjectURL(new Blob([text], { type: 'application/json' }));
  const a = document.createElement('a');
  a.href = url;
  if (name) a.download = name;
  document.body.appendChild(a);
  a.click();
  a.remove();
}

async function main() {
  if (!ipc) return report('no page global');
  let next = null;
  await ipc.listen('webview://download', async (e) => {
    const { state, url, path } = e.payload;
    await report(`download ${state} ${url.startsWith('blob:qmapp://localhost/')} ${path}`);
    next?.();
  });
  const ended = () => new Promise((resolve) => (next = resolve));
  for (const [text, name] of [['{"export":1}', 'export.json'], ['{"export":2}', 'export.json'], ['{"opened":true}', null]]) {
    const end = ended();
    save(text, name);
    await end;
  }
  await report(`done ${location.href}`);
}

main().catch((e) => report('error ' + e));
