// Workspace files the snippet references, fetched through the page on demand: images as they come
// into view, audio at once, a video on its play button's click, a link's file on a click by the
// user.
export default function loadFiles() {
  const Q = window.__qlm;
  let seq = 0;
  const cache = {};
  const pending = {};
  // Paths whose last request the page never answered (it was busy or not yet listening): unlike
  // a refusal, worth asking again.
  const unanswered = {};
  Q.on((d) => {
    if (!d || typeof d !== 'object') return;
    const p = pending[d.id];
    if (!p) return;
    if (d.__type === 'snippet-ack') p.ack();
    else if (d.__type === 'snippet-progress') p.progress(d.pct);
    else if (d.__type === 'snippet-file') p.file(d);
  });
  // An object URL of the file, or null when the page did not answer in time or had no file.
  function fetchFile(path, onPct) {
    if (cache[path]) return cache[path];
    const got = new Promise((res) => {
      const id = 'lz' + ++seq;
      let timer = null;
      let done = false;
      function end(v) {
        if (done) return;
        done = true;
        clearTimeout(timer);
        delete pending[id];
        if (!v) delete cache[path];
        res(v);
      }
      function wait(ms) {
        clearTimeout(timer);
        timer = setTimeout(() => {
          unanswered[path] = true;
          end(null);
        }, ms);
      }
      pending[id] = {
        ack: () => wait(90000),
        progress: (p) => {
          wait(90000);
          if (onPct) onPct(p);
        },
        file: (d) => {
          if (!d.buf) return end(null);
          end(URL.createObjectURL(new Blob([d.buf], { type: d.mime || 'application/octet-stream' })));
        },
      };
      wait(8000);
      Q.post({ __type: 'snippet-fetch', id, path });
    });
    cache[path] = got;
    return got;
  }
  function loadImg(img) {
    const p = img.getAttribute('data-lazy-src');
    if (!p) return;
    delete unanswered[p];
    fetchFile(p).then((u) => {
      if (u) {
        img.src = u;
        img.removeAttribute('data-lazy-src');
      } else if (unanswered[p] && io) {
        // Asked again the next time it is in view (at once, when it still is).
        io.observe(img);
      }
    });
  }
  const io =
    'IntersectionObserver' in window
      ? new IntersectionObserver(
          (es) =>
            es.forEach((e) => {
              if (e.isIntersecting) {
                io.unobserve(e.target);
                loadImg(e.target);
              }
            }),
          { rootMargin: '200px' },
        )
      : null;
  document.querySelectorAll('img[data-lazy-src]').forEach((img) => {
    if (io) io.observe(img);
    else loadImg(img);
  });
  function sources(el) {
    const out = [];
    if (el.hasAttribute('data-lazy-src')) out.push(el);
    el.querySelectorAll('source[data-lazy-src]').forEach((s) => out.push(s));
    return out;
  }
  function loadSources(el, onPct) {
    return Promise.all(
      sources(el).map((s) =>
        fetchFile(s.getAttribute('data-lazy-src'), onPct).then((u) => {
          if (u) {
            s.src = u;
            s.removeAttribute('data-lazy-src');
          }
          return !!u;
        }),
      ),
    ).then((r) => {
      const any = r.some(Boolean);
      if (any) el.load();
      return any;
    });
  }
  document.querySelectorAll('audio').forEach((a) => {
    if (sources(a).length) loadSources(a);
  });
  document.querySelectorAll('video').forEach((v) => {
    const poster = v.getAttribute('data-lazy-poster');
    if (poster) {
      fetchFile(poster).then((u) => {
        if (u) {
          v.poster = u;
          v.removeAttribute('data-lazy-poster');
        }
      });
    }
    if (!sources(v).length) return;
    const wrap = document.createElement('div');
    wrap.className = '__qlm-video';
    v.parentNode.insertBefore(wrap, v);
    wrap.appendChild(v);
    const b = document.createElement('button');
    b.type = 'button';
    b.className = '__qlm-play';
    b.setAttribute('aria-label', 'Load and play video');
    b.textContent = '\u25B6';
    wrap.appendChild(b);
    b.addEventListener('click', () => {
      b.disabled = true;
      b.className = '__qlm-play __qlm-busy';
      b.textContent = '0%';
      loadSources(v, (p) => {
        b.textContent = p + '%';
      }).then((ok) => {
        if (ok) {
          b.remove();
          v.play().catch(() => {});
        } else {
          b.disabled = false;
          b.className = '__qlm-play';
          b.textContent = '\u25B6';
        }
      });
    });
  });
  // A link to a workspace file downloads it through the page, on the user's own click only.
  document.addEventListener(
    'click',
    (e) => {
      const a = e.target && e.target.closest ? e.target.closest('a[data-lazy-href]') : null;
      if (!a) return;
      e.preventDefault();
      if (!e.isTrusted) return;
      const p = a.getAttribute('data-lazy-href');
      const parts = p
        .replace(/[?#].*$/, '')
        .split(/[\\/]/)
        .filter(Boolean);
      Q.post({ __type: 'snippet-download', path: p, filename: a.getAttribute('download') || parts[parts.length - 1] || 'download' });
    },
    true,
  );
}
