// The platform plugins through the page global, as the web UI calls them: window chrome,
// dropped files, restart. Each outcome goes to the test as a report line.
const report = (line) => fetch('/__test/report?' + encodeURIComponent(line));
const settle = (p) => p.then((v) => 'ok ' + JSON.stringify(v), (e) => 'err ' + e);
const ipc = window.__QUELLMOTH_IPC__;

function decode(b64) {
  return new TextDecoder().decode(Uint8Array.from(atob(b64), (c) => c.charCodeAt(0)));
}

async function main() {
  if (!ipc) return report('no page global');
  const runs = Number(localStorage.getItem('runs') ?? '0') + 1;
  localStorage.setItem('runs', String(runs));
  const args = await ipc.invoke('get_cli_args');
  await report(`run ${runs} args ${JSON.stringify(args.slice(1))}`);
  await ipc.invoke('plugin:window|set_title', { value: 'Plugins Fixture' });

  for (const [id, cmd] of [['min', 'minimize'], ['max', 'toggle_maximize'], ['close', 'close']]) {
    document.getElementById(id).addEventListener('click', () => {
      ipc.invoke('plugin:window|' + cmd).catch((e) => report(`${cmd} err ${e}`));
    });
  }
  document.getElementById('east').addEventListener('mousedown', (e) => {
    if (e.button !== 0) return;
    ipc.invoke('plugin:window|start_resize_dragging', { value: 'East' }).catch((err) => report('resize err ' + err));
  });
  let lastMax = null;
  await ipc.listen('window://resize', async (e) => {
    const max = await ipc.invoke('plugin:window|is_maximized');
    if (max !== lastMax) await report(`maximized ${max} ${e.payload.width}x${e.payload.height}`);
    lastMax = max;
  });
  document.addEventListener('visibilitychange', async () => {
    await report('visibility ' + document.visibilityState);
    if (document.visibilityState === 'hidden') {
      await report('unminimize ' + (await settle(ipc.invoke('plugin:window|unminimize'))));
      await report('focus ' + (await settle(ipc.invoke('plugin:window|set_focus'))));
    }
  });

  await ipc.listen('window://drag-enter', (e) => report('enter ' + JSON.stringify(e.payload.paths)));
  await ipc.listen('window://drag-drop', async (e) => {
    const { paths, position } = e.payload;
    await report(`drop ${JSON.stringify(paths)} at ${position.x > 0 && position.y > 0}`);
    for (const path of paths) {
      const info = await ipc.invoke('plugin:fs|stat', { path });
      await report(`stat isFile ${info.isFile} size ${info.size}`);
      await report('read ' + decode(await ipc.invoke('plugin:fs|read_file', { path })));
    }
    const undropped = await ipc.invoke('get_env_var', { name: 'QM_UNDROPPED' });
    await report('undropped ' + (await settle(ipc.invoke('plugin:fs|read_file', { path: undropped }))));
  });
  await report('opener ' + (await settle(ipc.invoke('plugin:opener|open_url', { url: 'file:///etc/passwd' }))));
  await report('clipboard ' + (await settle(ipc.invoke('plugin:clipboard-manager|read_text'))));
  const wantRestart = await ipc.invoke('get_env_var', { name: 'QM_RESTART' });
  await report('ready');
  if (wantRestart && runs === 1) {
    await report('restarting');
    await report('restart ' + (await settle(ipc.invoke('plugin:process|restart'))));
  }
}
main().catch((e) => report('error ' + e));
