// Runs in the isolated world of the main view's top frame, the only place the native message
// handler is visible. Page scripts and other frames cannot post to the handler themselves.
(function () {
  'use strict';
  if (window.top !== window) return;
  var handlers = window.webkit && window.webkit.messageHandlers;
  var handler = handlers && handlers.quellmothIpc;
  if (!handler) return;

  function send(name, message) {
    document.dispatchEvent(new CustomEvent(name, { detail: JSON.stringify(message) }));
  }

  document.addEventListener('__quellmoth_ipc_call', function (e) {
    if (typeof e.detail !== 'string') return;
    var id;
    try { id = JSON.parse(e.detail).id; } catch (_) { return; }
    handler.postMessage(e.detail).then(
      function (value) {
        var parsed = null;
        try { parsed = JSON.parse(value); } catch (_) { }
        send('__quellmoth_ipc_reply', { id: id, ok: true, value: parsed });
      },
      function (err) {
        var text = typeof err === 'string' ? err : (err && err.message !== undefined ? err.message : String(err));
        send('__quellmoth_ipc_reply', { id: id, ok: false, error: text });
      });
  });

  // The native side hands events over here, in emission order.
  window.__quellmothDeliver = function (text) {
    document.dispatchEvent(new CustomEvent('__quellmoth_ipc_event', { detail: text }));
  };
})();
