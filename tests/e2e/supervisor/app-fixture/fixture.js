// Drives the bridge commands of the real application the way the web UI does: starts the agent
// with a one-time enrolment token, waits for its "Authenticated" line, stops it, and asks
// whoami which device it became. Each result goes to the test as one report line.
const report = (line) => fetch('/__test/report?' + encodeURIComponent(line));
const within = (p, ms, what) =>
  Promise.race([p, new Promise((_, reject) => setTimeout(() => reject(new Error('timed out: ' + what)), ms))]);

async function main() {
  const ipc = window.__QUELLMOTH_IPC__;
  const env = (name) => ipc.invoke('get_env_var', { name });
  const token = await env('QM_SUP_TOKEN');
  const rpcPort = await env('QM_SUP_RPC_PORT');

  const events = [];
  let authenticated;
  const authed = new Promise((r) => (authenticated = r));
  let exited;
  const gone = new Promise((r) => (exited = r));
  await ipc.listen('bridge-output', (e) => {
    events.push(['output', e.payload.generation]);
    if (e.payload.line.includes('Authenticated')) authenticated(e.payload);
  });
  await ipc.listen('bridge-exit', (e) => {
    events.push(['exit', e.payload.generation]);
    exited(e.payload);
  });

  const gen = await ipc.invoke('bridge_spawn', { args: ['login', '--token', token, '--host', '127.0.0.1', '--port', rpcPort] });
  await report('spawned ' + gen);
  try {
    await ipc.invoke('bridge_spawn', { args: ['--version'] });
    await report('second spawn allowed');
  } catch (e) {
    await report('second spawn ' + e);
  }
  const line = await within(authed, 60000, 'Authenticated');
  await report('authenticated gen ' + line.generation);
  await ipc.invoke('bridge_kill');
  const exit = await within(gone, 10000, 'bridge-exit');
  await report(`exit gen ${exit.generation} code ${exit.code}`);
  const lastOutput = events.map((e) => e[0]).lastIndexOf('output');
  await report('order ' + (lastOutput < events.findIndex((e) => e[0] === 'exit') ? 'ok' : 'output after exit'));

  const who = await ipc.invoke('bridge_exec', { args: ['whoami', '--profile', 'dev'] });
  const id = (who.stdout.match(/\(id: ([^)]*)\)/) || [])[1];
  await report(`whoami code ${who.code} device ${id}`);
  try {
    await ipc.invoke('bridge_exec', { args: ['login'] });
    await report('exec login allowed');
  } catch (e) {
    await report('exec ' + e);
  }
  await report('done');
}

main().catch((e) => report('failed ' + e));
