// A card's context and attachments for the snippet that draws it: `todo.card()` waits for the
// context the page sends, `todo.readAttachment(id)` fetches an attachment once through the page.
export default function installCard() {
  const Q = window.__qlm;
  let ctx = null;
  let waiters = [];
  let seq = 0;
  const cache = {};
  const pending = {};
  Q.on((d) => {
    if (!d || typeof d !== 'object') return;
    if (d.__type === 'card-init') {
      ctx = { card: d.card, host: d.host, block: d.block, attachments: d.attachments, protocol: d.protocol };
      const woken = waiters;
      waiters = [];
      woken.forEach((f) => f(ctx));
    } else if (d.__type === 'card-file') {
      const p = pending[d.id];
      if (!p) return;
      delete pending[d.id];
      p(d);
    }
  });
  window.todo.card = () => (ctx ? Promise.resolve(ctx) : new Promise((r) => waiters.push(r)));
  window.todo.readAttachment = (aid) => {
    aid = String(aid);
    if (cache[aid]) return cache[aid];
    const read = new Promise((res, rej) => {
      const id = 'cf' + ++seq;
      const t = setTimeout(() => {
        delete pending[id];
        delete cache[aid];
        rej(new Error('card-fetch timed out'));
      }, 30000);
      pending[id] = (d) => {
        clearTimeout(t);
        if (d.dataUri) res(d.dataUri);
        else {
          delete cache[aid];
          rej(new Error(d.error || 'attachment unavailable'));
        }
      };
      Q.post({ __type: 'card-fetch', id, attachmentId: aid });
    });
    cache[aid] = read;
    return read;
  };
}
