// Calls commands without pause for QM_SOAK_SECONDS (default 60), then reports how many answers
// came back; replies, errors and events all cross the channel meanwhile.
const report = (line) => fetch('/__test/report?' + encodeURIComponent(line));

async function main() {
  const ipc = window.__QUELLMOTH_IPC__;
  if (!ipc) return report('no page global');
  const seconds = Number((await ipc.invoke('get_env_var', { name: 'QM_SOAK_SECONDS' })) || '60');
  let events = 0;
  await ipc.listen('bridge-exit', () => { events++; });
  await report('started');
  const end = Date.now() + seconds * 1000;
  let calls = 0;
  let wrong = 0;
  while (Date.now() < end) {
    const batch = [];
    for (let i = 0; i < 20; i++) batch.push(ipc.invoke('get_cli_args'));
    batch.push(ipc.invoke('get_env_var', { name: 'QM_SOAK_VAR' }));
    batch.push(ipc.invoke('Get_Env_Var').then(() => 'answered', (e) => e));
    const answers = await Promise.all(batch);
    if (!Array.isArray(answers[0]) || answers[20] !== 'soak' ||
        answers[21] !== 'command Get_Env_Var not found') wrong++;
    calls += batch.length;
    // Events cross too: a bridge that prints its version and ends (one at a time).
    if (calls % 2200 === 0) await ipc.invoke('bridge_spawn', { args: ['--version'] }).catch(() => {});
  }
  await report(`done ${calls} ${wrong} ${events > 0}`);
}

main().catch((e) => report('error ' + e));
