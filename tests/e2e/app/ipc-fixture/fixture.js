// Drives the native side through the page global and reports each result line to the test
// through the fixture server's report endpoint.
const report = (line) => fetch('/__test/report?' + encodeURIComponent(line));
const settle = (p) => p.then((v) => 'ok ' + JSON.stringify(v), (e) => 'err ' + e);

const IFRAME = `<script>
  const out = {};
  out.global = typeof window.__QUELLMOTH_IPC__;
  try { out.parent = typeof parent.__QUELLMOTH_IPC__; } catch (e) { out.parent = 'blocked'; }
  try { out.top = typeof top.document; } catch (e) { out.top = 'blocked'; }
  out.handler = typeof (window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.quellmothIpc);
  let answered = false;
  document.addEventListener('__quellmoth_ipc_reply', () => { answered = true; });
  document.dispatchEvent(new CustomEvent('__quellmoth_ipc_call', { detail: JSON.stringify({ id: 1, cmd: 'get_env_var', args: { name: 'QM_IFRAME_PROBE' } }) }));
  setTimeout(() => { out.answered = answered; parent.postMessage(JSON.stringify(out), '*'); }, 1000);
<\/script>`;

async function main() {
  const ipc = window.__QUELLMOTH_IPC__;
  if (!ipc) return report('no page global');
  await report(`values ${ipc.os.platform} ${ipc.os.family} ${ipc.app.identifier} ${ipc.app.version} ${ipc.window.label}`);
  await report('env ' + (await settle(ipc.invoke('get_env_var', { name: 'QM_FIXTURE_VAR' }))));
  await report('unset ' + (await settle(ipc.invoke('get_env_var', { name: 'QM_FIXTURE_UNSET' }))));
  await report('missing ' + (await settle(ipc.invoke('get_env_var', {}))));
  await report('case ' + (await settle(ipc.invoke('Get_Env_Var', { name: 'HOME' }))));
  await report('plugin ' + (await settle(ipc.invoke('plugin:window|maximize'))));
  await report('version ' + (await settle(ipc.invoke('plugin:app|version'))));
  await report('unsupported ' + (await settle(ipc.invoke('plugin:menu|new'))));
  await report('hostname ' + ('hostname' in ipc.os));
  // A message nested 200,000 levels deep (posted as text on the channel's own event: the page
  // global's stringify gives up first) is refused with a reason, and the application goes on.
  const depth = 200000;
  const deep = new Promise((resolve) => {
    document.addEventListener('__quellmoth_ipc_reply', (e) => {
      const m = JSON.parse(e.detail);
      if (m.id === 999999) resolve(m.ok ? 'ok' : 'err ' + m.error);
    });
  });
  const text = '{"id":999999,"cmd":"get_env_var","args":{"name":' + '['.repeat(depth) + '1' + ']'.repeat(depth) + '}}';
  document.dispatchEvent(new CustomEvent('__quellmoth_ipc_call', { detail: text }));
  await report('deep ' + (await deep));
  await report('after deep ' + (await settle(ipc.invoke('plugin:app|version'))));
  const args = await ipc.invoke('get_cli_args');
  await report('args ' + JSON.stringify(args.slice(1)));
  await report('cwd ' + (await settle(ipc.invoke('get_current_working_directory'))));
  await report('opener ' + (await settle(ipc.invoke('open_external_url', { url: 'file:///etc/passwd' }))));
  const exec = await ipc.invoke('bridge_exec', { args: ['--version'] });
  await report('exec keys ' + Object.keys(exec).join(',') + ' code ' + exec.code);

  // Events keep their order: the bridge child's output comes before its exit.
  // A handler is live once its listen call has answered, so both are awaited before the spawn.
  const seen = [];
  let exitedNow;
  const exited = new Promise((resolve) => (exitedNow = resolve));
  await ipc.listen('bridge-output', (e) => seen.push('output'));
  await ipc.listen('bridge-exit', (e) => { seen.push('exit'); exitedNow(); });
  await report('spawn ' + (await settle(ipc.invoke('bridge_spawn', { args: ['--version'] }))));
  await Promise.race([exited, new Promise((r) => setTimeout(r, 10000))]);
  await report('events ' + seen.join(','));

  await ipc.listen('deep-link://new-url', (e) => report('deeplink ' + JSON.stringify(e.payload)));

  window.addEventListener('message', (e) => report('iframe ' + e.data));
  const frame = document.createElement('iframe');
  frame.sandbox = 'allow-scripts';
  frame.srcdoc = IFRAME;
  document.body.appendChild(frame);
  setTimeout(() => report('ready'), 1500);
}

main().catch((e) => report('failed ' + e));
