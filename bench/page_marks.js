// Loaded before the web UI's own entry in a copy of its build, for bench/realtime_status_app.mjs:
// for each todo's status push it notes, on the page's clock (epoch ms), the push reaching the
// page's message event and the page's handler returning; the zero timers the handler set (the
// refetch a push starts, a notification of the views the cache puts off) firing and returning;
// the first change of the DOM after the handler (React's commit); the animation frame after it and the first task after that frame (its
// style, layout and paint are done). The notes go to the application's test report (standard
// output) a while after the frame, so the report's request never shares the frame it measures.
(() => {
  const at = () => performance.timeOrigin + performance.now();
  const report = (line) => fetch('/__test/report?' + encodeURIComponent(line)).catch(() => undefined);
  const isPush = (data) => typeof data === 'string' && /"type":"(project|todo):status"/.test(data);
  const pageTimeout = window.setTimeout;
  const timeout = pageTimeout.bind(window);
  let push = null;

  const root = document.documentElement;
  const observer = new MutationObserver((records) => {
    const p = push;
    // The request a push starts writes its record on the document's root: that is not the
    // views' commit.
    if (!p?.handled || p.committed || records.every((r) => r.target === root && r.type === 'attributes')) return;
    p.committed = at();
    requestAnimationFrame(() => {
      p.frame = at();
      timeout(() => {
        p.painted = at();
        timeout(() => report(`page-marks ${JSON.stringify(p)}`), 100);
      }, 0);
    });
  });
  observer.observe(root, { attributes: true, childList: true, subtree: true, characterData: true });

  // Zero timers set while the handler runs are marked where they fire and return.
  const marking = (p) => (cb, ms, ...args) => {
    if (ms || typeof cb !== 'function') return timeout(cb, ms, ...args);
    const mark = {};
    p.timers.push(mark);
    return timeout(() => {
      mark.start = at();
      try {
        cb(...args);
      } finally {
        mark.end = at();
      }
    }, 0);
  };

  const Native = window.WebSocket;
  const onmessage = Object.getOwnPropertyDescriptor(Native.prototype, 'onmessage');
  class MarkedSocket extends Native {
    get onmessage() {
      return onmessage.get.call(this);
    }
    set onmessage(fn) {
      const wrapped = (ev) => {
        if (!isPush(ev.data)) return fn.call(this, ev);
        const p = { arrived: at(), timers: [] };
        push = p;
        window.setTimeout = marking(p);
        try {
          fn.call(this, ev);
        } finally {
          window.setTimeout = pageTimeout;
          p.handled = at();
        }
      };
      onmessage.set.call(this, typeof fn === 'function' ? wrapped : fn);
    }
  }
  window.WebSocket = MarkedSocket;
})();
