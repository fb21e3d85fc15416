// One case per run (QM_FRAMES_CASE): a frame of the app's own origin appears, or the view is
// sent to a foreign address. Each result line goes to the test through the report endpoint.
const report = (line) => fetch('/__test/report?' + encodeURIComponent(line));
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function frame(attrs) {
  const f = document.createElement('iframe');
  for (const [k, v] of Object.entries(attrs)) f.setAttribute(k, v);
  document.body.appendChild(f);
}

const CASES = {
  plain: () => frame({ src: '/probe.html' }),
  sandboxed: () => frame({ src: '/probe.html', sandbox: 'allow-scripts allow-same-origin' }),
  srcdoc: () => frame({ srcdoc: '<script src="/probe.js"><\/script>', sandbox: 'allow-scripts allow-same-origin' }),
  foreign: async () => {
    location.href = await window.__QUELLMOTH_IPC__.invoke('get_env_var', { name: 'QM_FOREIGN_URL' });
  },
};

async function main() {
  const ipc = window.__QUELLMOTH_IPC__;
  if (!ipc) return report('no page global');
  const name = await ipc.invoke('get_env_var', { name: 'QM_FRAMES_CASE' });
  await ipc.listen('deep-link://new-url', () => report('top event'));
  await report('before ok');
  const probeRan = new Promise((resolve) => window.addEventListener('message', resolve));
  await CASES[name]();
  // An inline probe runs: wait for it. A fetched one must never load: give it the time to.
  await (name === 'srcdoc' ? Promise.race([probeRan, sleep(20000)]) : sleep(1500));
  const answer = ipc.invoke('get_cli_args').then(() => 'answered', (e) => 'refused ' + e);
  // The open channel is awaited; a closed one stays silent.
  const after = name === 'foreign' ? await answer : await Promise.race([answer, sleep(1500).then(() => 'silent')]);
  await report(`after ${after} ${location.href}`);
  await report('ready');
}

main().catch((e) => report('error ' + e));
