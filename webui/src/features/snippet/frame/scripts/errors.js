// Shows uncaught errors and unhandled rejections of the snippet, its inline scripts included.
export default function showErrors() {
  const box = document.getElementById('__qlm-error');
  function show(x) {
    if (!box) return;
    const text = x && x.stack ? x.stack : String(x);
    box.textContent += (box.textContent ? '\n' : '') + text;
    box.hidden = false;
  }
  window.addEventListener('error', (e) => show(e.error || e.message));
  window.addEventListener('unhandledrejection', (e) => show(e.reason));
}
