// Runs in the isolated world of the main view's top frame, the only place the native message
// handler is visible. Page scripts and other frames cannot post to the handler themselves.
(function () {
  'use strict';
  if (window.top !== window) return;
  var handlers = window.webkit && window.webkit.messageHandlers;
  var handler = handlers && handlers.quellmothIpc;
  if (!handler) return;

  // A frame of this document's origin shares its realm's reach: it can call the page global
  // and fire or hear this document's events, and no event tells who fired it. So once such a
  // frame shows up the channel closes for the rest of this document. Frames fetched from an
  // address are refused by the page's content policy; what is left are inline documents
  // (srcdoc, about:blank) without a sandbox that takes their origin away.
  var closed = false;
  var FRAMES = 'iframe,frame,object,embed';

  function sameOriginCapable(el) {
    if (el.localName !== 'iframe') return true;
    var sandbox = el.getAttribute('sandbox');
    return sandbox === null || /(^|\s)allow-same-origin(\s|$)/i.test(sandbox);
  }

  function inspect(node) {
    if (closed || node.nodeType !== 1) return;
    if (node.matches(FRAMES) && sameOriginCapable(node)) closed = true;
    var inner = node.querySelectorAll(FRAMES);
    for (var i = 0; i < inner.length && !closed; i++) {
      if (sameOriginCapable(inner[i])) closed = true;
    }
  }

  // Any frame below this one whose document this world can read is of this origin.
  function reachable(win) {
    for (var i = 0; i < win.length; i++) {
      var child = win[i];
      try {
        if (child.document) return true;
      } catch (_) { }
      if (reachable(child)) return true;
    }
    return false;
  }

  function open() {
    if (!closed && reachable(window)) closed = true;
    return !closed;
  }

  new MutationObserver(function (records) {
    records.forEach(function (r) {
      if (r.type === 'attributes') inspect(r.target);
      r.addedNodes.forEach(inspect);
    });
  }).observe(document, { childList: true, subtree: true, attributes: true, attributeFilter: ['sandbox'] });

  function send(name, message) {
    if (!open()) return;
    document.dispatchEvent(new CustomEvent(name, { detail: JSON.stringify(message) }));
  }

  document.addEventListener('__quellmoth_ipc_call', function (e) {
    if (typeof e.detail !== 'string' || !open()) return;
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
    if (!open()) return;
    document.dispatchEvent(new CustomEvent('__quellmoth_ipc_event', { detail: text }));
  };
})();
