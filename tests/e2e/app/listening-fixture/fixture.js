// The offline recogniser as the application's page meets it: a start, the heard words as
// events, the end; then a second session stopped while it hears. The recorded utterance stands
// in for the microphone. Each result goes to the test as a report line.
const report = (line) => fetch('/__test/report?' + encodeURIComponent(line));
const ipc = window.__QUELLMOTH_IPC__;

async function main() {
  if (!ipc) return report('error no page global');
  const seen = [];
  let onEvent = () => undefined;
  await ipc.listen('speech-heard', (e) => {
    seen.push(e.payload);
    if (e.payload.final) report(`heard ${e.payload.session} final ${e.payload.text}`);
    onEvent();
  });
  await ipc.listen('speech-ended', (e) => {
    seen.push({ ...e.payload, ended: true });
    report(`ended ${e.payload.session} ${e.payload.error ?? 'null'}`);
    onEvent();
  });
  const until = (pred) =>
    new Promise((resolve) => {
      onEvent = () => pred() && resolve();
      onEvent();
    });

  const first = await ipc.invoke('plugin:speech|start', { lang: 'en' });
  await report(`started ${first}`);
  await until(() => seen.some((p) => p.ended && p.session === first));
  const partials = seen.filter((p) => p.session === first && p.final === false).length;
  await report(`partials ${partials}`);

  // A session stopped while it hears: the stop answers once its thread has ended, and the
  // next start gets a session of its own.
  const second = await ipc.invoke('plugin:speech|start', { lang: 'en' });
  await until(() => seen.some((p) => p.session === second));
  await report(`stopped ${second} ${await ipc.invoke('plugin:speech|stop')}`);
  const third = await ipc.invoke('plugin:speech|start', { lang: 'en' });
  await ipc.invoke('plugin:speech|stop');
  await report(`restarted ${third}`);
  await report('done');
}

main().catch((e) => report('error ' + e));
