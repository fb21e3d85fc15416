// The content's size, the page's theme, wheel turns and self-capture.
export default function reportSize() {
  const Q = window.__qlm;
  const de = document.documentElement;
  function report() {
    const b = document.body;
    if (!b) return;
    let h = b.scrollHeight;
    if (de.scrollWidth > de.clientWidth) h += window.innerHeight - de.clientHeight;
    let right = 0;
    for (let i = 0; i < b.children.length; i++) {
      const r = b.children[i].getBoundingClientRect();
      if (r.right > right) right = r.right;
    }
    Q.post({ __type: 'snippet-size', h, rightGap: Math.max(0, window.innerWidth - right) });
  }
  if ('ResizeObserver' in window) new ResizeObserver(report).observe(document.body);
  window.addEventListener('load', report);
  report();
  window.addEventListener('wheel', () => Q.post({ __type: 'snippet-wheel' }), { passive: true });
  const failed = (e) => Q.post({ __type: 'snippet-screenshot', error: String((e && e.message) || e) });
  // The snippet's content drawn into a PNG: its document as SVG foreign content, cut to the
  // bounds of what it shows.
  function capture() {
    try {
      const kids = [].slice.call(document.body.children).filter((c) => c.id !== '__qlm-error' && c.tagName !== 'SCRIPT');
      let x = 0;
      let y = 0;
      let w = window.innerWidth;
      let h = window.innerHeight;
      if (kids.length) {
        let l = 1e9;
        let t = 1e9;
        let r = -1e9;
        let bm = -1e9;
        kids.forEach((c) => {
          const q = c.getBoundingClientRect();
          l = Math.min(l, q.left);
          t = Math.min(t, q.top);
          r = Math.max(r, q.right);
          bm = Math.max(bm, q.bottom);
        });
        x = l;
        y = t;
        w = Math.max(1, r - l);
        h = Math.max(1, bm - t);
      }
      const clone = de.cloneNode(true);
      clone.querySelectorAll('script').forEach((s) => s.remove());
      const xml = new XMLSerializer().serializeToString(clone);
      const svg =
        '<svg xmlns="http://www.w3.org/2000/svg" width="' + w + '" height="' + h + '"><rect width="100%" height="100%" fill="white"/><foreignObject x="' + -x + '" y="' + -y +
        '" width="' + window.innerWidth + '" height="' + Math.max(window.innerHeight, de.scrollHeight) + '">' + xml + '</foreignObject></svg>';
      const img = new Image();
      const dpr = window.devicePixelRatio || 1;
      img.onload = () => {
        try {
          const c = document.createElement('canvas');
          c.width = Math.ceil(w * dpr);
          c.height = Math.ceil(h * dpr);
          const g = c.getContext('2d');
          g.scale(dpr, dpr);
          g.drawImage(img, 0, 0);
          Q.post({ __type: 'snippet-screenshot', url: c.toDataURL('image/png') });
        } catch (e) {
          failed(e);
        }
      };
      img.onerror = () => Q.post({ __type: 'snippet-screenshot', error: 'Could not rasterize the snippet' });
      img.src = 'data:image/svg+xml;charset=utf-8,' + encodeURIComponent(svg);
    } catch (e) {
      failed(e);
    }
  }
  Q.on((d) => {
    if (d === '__capture') {
      capture();
      return;
    }
    if (d && d.__type === 'snippet-theme') {
      de.setAttribute('style', String(d.css || ''));
      const m = document.querySelector('meta[name="color-scheme"]');
      if (m) m.setAttribute('content', d.dark ? 'dark' : 'light');
    }
  });
}
