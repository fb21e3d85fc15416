// The snippet's `todo` object: each call goes to the page, which answers it (or asks it to wait
// longer); a call the page never answers fails after its time.
export default function installTodo() {
  const Q = window.__qlm;
  let seq = 0;
  const pending = {};
  function call(action, args) {
    return new Promise((res, rej) => {
      const id = 'td' + ++seq;
      let timer = null;
      function arm(ms) {
        if (timer) clearTimeout(timer);
        timer =
          ms == null
            ? null
            : setTimeout(() => {
                delete pending[id];
                rej(new Error(action + ' timed out'));
              }, ms);
      }
      const stop = () => {
        if (timer) clearTimeout(timer);
      };
      pending[id] = { res, rej, arm, stop };
      // A connection waits for the user, for as long as they take.
      if (action !== 'connect') arm(120000);
      Q.post({ __type: 'todo-call', id, action, args });
    });
  }
  Q.on((d) => {
    if (!d || typeof d !== 'object') return;
    const p = pending[d.id];
    if (!p) return;
    if (d.__type === 'todo-wait') {
      p.arm(typeof d.ms === 'number' ? d.ms : null);
      return;
    }
    if (d.__type !== 'todo-reply') return;
    p.stop();
    delete pending[d.id];
    if (d.error) p.rej(new Error(String(d.error)));
    else p.res(d.result);
  });
  window.todo = {
    exec: (cmd, o) => call('exec', { cmd: String(cmd), timeout: o && o.timeout != null ? o.timeout : 30 }),
    chat: (text) => call('chat', { text }),
    show: (data, o) => call('show', { data, opts: o || {} }),
    connect: (key, o) => call('connect', { toolKey: key == null ? '' : String(key), reason: o && o.reason ? String(o.reason) : '' }),
  };
}
