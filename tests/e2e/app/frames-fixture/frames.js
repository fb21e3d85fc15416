// One case per run (QM_FRAMES_CASE). "frames": every way a document of the app's own origin
// could get into a subframe, beside a cross-origin preview framed as the web UI frames one and
// an opaque snippet-like frame; the channel must stay open throughout, the window's buttons
// working. "foreign": the view is sent to a foreign address. Each result line goes to the test
// through the report endpoint.
const report = (line) => fetch('/__test/report?' + encodeURIComponent(line));
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const ipc = window.__QUELLMOTH_IPC__;
// As the web UI's preview frame is sandboxed.
const PREVIEW_SANDBOX = 'allow-scripts allow-same-origin allow-popups allow-modals allow-forms';
const PROBE = '<script src="qmapp://localhost/probe.js"><\/script>';

function frame(attrs, parent = document.body, tag = 'iframe') {
  const f = document.createElement(tag);
  for (const [k, v] of Object.entries(attrs)) f.setAttribute(k, v);
  parent.appendChild(f);
  return f;
}

function appOriginFrames() {
  frame({ name: 'plain', src: '/probe.html' });
  frame({ name: 'sandboxed', src: '/probe.html', sandbox: 'allow-scripts allow-same-origin' });
  frame({ name: 'srcdoc', srcdoc: PROBE, sandbox: 'allow-scripts allow-same-origin' });
  frame({ name: 'inline', srcdoc: PROBE });
  const html = new Blob(['<!doctype html><body>' + PROBE + '</body>'], { type: 'text/html' });
  frame({ name: 'blob', src: URL.createObjectURL(html) });
  frame({ name: 'data', src: 'data:text/html,' + encodeURIComponent(PROBE) });
  // Plugin documents inside a shadow root, out of reach of a document-wide query.
  const host = document.createElement('div');
  document.body.appendChild(host);
  const shadow = host.attachShadow({ mode: 'closed' });
  frame({ name: 'object', data: '/probe.html', type: 'text/html' }, shadow, 'object');
  frame({ src: '/probe.html', type: 'text/html' }, shadow, 'embed');
}

function buttons() {
  for (const [id, cmd] of [['min', 'minimize'], ['max', 'toggle_maximize']]) {
    document.getElementById(id).addEventListener('click', () => {
      ipc.invoke('plugin:window|' + cmd).then(() => report(`${cmd} ok`), (e) => report(`${cmd} err ${e}`));
    });
  }
  let lastMax = null;
  ipc.listen('window://resize', async () => {
    const max = await ipc.invoke('plugin:window|is_maximized');
    if (max !== lastMax) await report(`maximized ${max}`);
    lastMax = max;
  });
  document.addEventListener('visibilitychange', async () => {
    await report('visibility ' + document.visibilityState);
    if (document.visibilityState === 'hidden') await ipc.invoke('plugin:window|unminimize');
  });
}

async function framesCase() {
  const controls = [];
  const wait = (name) => new Promise((resolve) => window.addEventListener('message', (e) => e.data === `probe ${name} ran` && resolve()));
  const foreign = await ipc.invoke('get_env_var', { name: 'QM_FOREIGN_URL' });
  controls.push(wait('opaque'));
  appOriginFrames();
  frame({ name: 'opaque', srcdoc: PROBE, sandbox: 'allow-scripts' });
  const preview = frame({ name: 'preview', src: foreign + 'frame.html', sandbox: PREVIEW_SANDBOX, class: 'preview' });
  controls.push(new Promise((resolve) => preview.addEventListener('load', resolve)));
  // The frames that may load have; give the others as long again to show up.
  await Promise.race([Promise.all(controls), sleep(20000)]);
  await sleep(1500);
  const left = [...document.querySelectorAll('iframe')].map((f) => f.name);
  await report('frames left ' + left.join(','));
  buttons();
}

const CASES = {
  frames: framesCase,
  // A fetch in flight when WebKit refuses the main frame's response never settles, so the page
  // sends nothing until it is told, by a link the test hands over once it saw the refusal.
  foreign: async () => {
    const told = new Promise((resolve) => ipc.listen('deep-link://new-url', resolve));
    location.href = await ipc.invoke('get_env_var', { name: 'QM_FOREIGN_URL' });
    await told;
  },
};

async function main() {
  if (!ipc) return report('no page global');
  const name = await ipc.invoke('get_env_var', { name: 'QM_FRAMES_CASE' });
  await ipc.listen('deep-link://new-url', () => report('top event'));
  await ipc.invoke('plugin:window|set_title', { value: 'Frames Fixture' });
  await report('before ok');
  await CASES[name]();
  const answer = ipc.invoke('get_cli_args').then(() => 'answered', (e) => 'refused ' + e);
  const after = await Promise.race([answer, sleep(5000).then(() => 'silent')]);
  await report(`after ${after} ${location.href}`);
  await report('ready');
}

main().catch((e) => report('error ' + e));
