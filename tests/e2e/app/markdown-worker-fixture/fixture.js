// The web UI's markdown worker as the chat starts it: a module worker from the application's own
// origin (the page's chunk resolves it against its own address). It is asked for one long piece
// of hostile markdown, as the chat asks, and what its tree holds goes to the test through the
// fixture server's report endpoint.
const report = (line) => fetch('/__test/report?' + encodeURIComponent(line));

// The test script puts the worker's build name here.
const WORKER = '/assets/WORKER_NAME';

const TEXT = [
  '# Findings',
  '',
  'See [the site](https://example.com/a) and [this](javascript:alert(1)), then run `make`.',
  '',
  '<script>window.owned = 1</script><img src="x" onerror="window.owned = 2">',
  '',
  'The agent explains what it found and why it matters. '.repeat(60),
].join('\n');

function summary(tree) {
  const tags = new Set();
  const hrefs = [];
  const walk = (node) => {
    if (node.type === 'element') {
      tags.add(node.tagName);
      if (node.tagName === 'a') hrefs.push(node.properties?.href ?? '-');
    }
    for (const child of node.children ?? []) walk(child);
  };
  walk(tree);
  return `tags ${[...tags].sort().join(',')} hrefs ${hrefs.join(',')}`;
}

async function main() {
  const url = new URL(WORKER, import.meta.url);
  await report(`origin ${location.origin} worker ${url.href}`);
  const worker = new Worker(url, { type: 'module', name: 'markdown' });
  const answer = await new Promise((resolve) => {
    const late = setTimeout(() => resolve('error no answer within 60 s'), 60_000);
    worker.onerror = (e) => {
      clearTimeout(late);
      resolve(`error the worker failed: ${e.message || 'it did not load'}`);
    };
    worker.onmessage = (e) => {
      clearTimeout(late);
      resolve(e.data.tree ? `tree ${e.data.id} ${summary(e.data.tree)}` : `error no tree for ${e.data.id}`);
    };
    worker.postMessage({ id: 7, text: TEXT });
  });
  await report(answer);
  await report(`page untouched ${window.owned === undefined}`);
  await report('ready');
}

main().catch((e) => report(`error ${e}`));
