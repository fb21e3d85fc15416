// A folder dropped onto the window is written through the page global as a page would: a
// folder made in it, files written, renamed, cut, copied and removed, then looked at (exists,
// lstat, read_dir, read_text_file); then every write is tried on paths that lead out of it. Each outcome goes to the test as a report line.
const report = (line) => fetch('/__test/report?' + encodeURIComponent(line));
const settle = (p) => p.then((v) => 'ok ' + JSON.stringify(v ?? null), (e) => 'err ' + e);
const ipc = window.__QUELLMOTH_IPC__;
const fs = (cmd, args) => settle(ipc.invoke('plugin:fs|' + cmd, args));

function decode(b64) {
  return new TextDecoder().decode(Uint8Array.from(atob(b64), (c) => c.charCodeAt(0)));
}

async function writeInside(d) {
  const steps = [
    ['mkdir', { path: `${d}/notes/day`, options: { recursive: true } }],
    ['write_text_file', { path: `${d}/notes/today.txt`, data: 'written by the page' }],
    ['write_text_file', { path: `${d}/notes/today.txt`, data: '!', options: { append: true } }],
    ['write_file', { path: `${d}/bytes.bin`, data: [49, 50, 51] }],
    ['truncate', { path: `${d}/bytes.bin`, len: 2 }],
    ['rename', { oldPath: `${d}/notes/today.txt`, newPath: `${d}/notes/kept.txt` }],
    ['copy_file', { fromPath: `${d}/notes/kept.txt`, toPath: `${d}/notes/day/copy.txt` }],
    ['remove', { path: `${d}/gone.txt` }],
  ];
  for (const [cmd, args] of steps) await report(`inside ${cmd} ${await fs(cmd, args)}`);
  const back = await ipc.invoke('plugin:fs|read_file', { path: `${d}/notes/kept.txt` });
  await report('read back ' + decode(back));
  await report('listing exists ' + (await fs('exists', { path: `${d}/notes/kept.txt` })));
  await report('listing gone ' + (await fs('exists', { path: `${d}/gone.txt` })));
  await report('listing text ' + (await fs('read_text_file', { path: `${d}/notes/kept.txt` })));
  const link = await ipc.invoke('plugin:fs|lstat', { path: `${d}/link.txt` });
  await report(`listing lstat link ${link.isSymlink}`);
  const entries = await ipc.invoke('plugin:fs|read_dir', { path: d });
  const kinds = entries.map((e) => `${e.name}:${e.isSymlink ? 'link' : e.isDirectory ? 'dir' : 'file'}`);
  await report('listing dir ' + kinds.sort().join(' '));
}

async function writeOutside(d, outside) {
  const paths = [`${d}/../outside/new.txt`, `${outside}/new.txt`, `${d}/escape/new.txt`, `${d}/escape/secret.txt`, `${d}/link.txt`, 'relative.txt', `${d}-sibling/new.txt`];
  for (const [i, p] of paths.entries()) {
    const calls = [
      ['write_text_file', { path: p, data: 'pwned' }],
      ['write_file', { path: p, data: [112] }],
      ['mkdir', { path: p + '/deeper', options: { recursive: true } }],
      ['truncate', { path: p }],
      ['copy_file', { fromPath: `${d}/notes/kept.txt`, toPath: p }],
    ];
    for (const [cmd, args] of calls) await report(`outside ${i} ${cmd} ${await fs(cmd, args)}`);
  }
}

async function main() {
  if (!ipc) return report('no page global');
  await ipc.invoke('plugin:window|set_title', { value: 'Drop Write Fixture' });
  const outside = await ipc.invoke('get_env_var', { name: 'QM_OUTSIDE' });
  await ipc.listen('window://drag-drop', async (e) => {
    const [d] = e.payload.paths;
    await report('dropped ' + d);
    await writeInside(d);
    await writeOutside(d, outside);
    await report('finished');
  });
  await report('ready');
}
main().catch((e) => report('error ' + e));
