// Runs in the isolated world of the main view's top frame, the only place the native message
// handler is visible. Page scripts and other frames cannot post to the handler themselves.
(function () {
  'use strict';
  if (window.top !== window) return;
  var handlers = window.webkit && window.webkit.messageHandlers;
  var handler = handlers && handlers.quellmothIpc;
  if (!handler) return;

  // Only this document may use the channel. A frame of this document's origin would share its
  // realm's reach (it could call the page global and fire or hear this document's events, and
  // no event tells who fired it), so no such frame is let in: the content policy refuses
  // qmapp:, blob: and data: frames, and the frame guard (frame_guard.js) takes out inline ones
  // that would inherit the origin before their scripts run. Frames of other origins, sandboxed
  // or not, cannot reach this document and leave the channel open. Should a frame of this
  // origin be found all the same, this document may already be in its hands: the channel then
  // closes for the rest of the document.
  var closed = false;

  // Any frame below this one whose document this world can read is of this origin. A frame's
  // initial empty document (about:blank, before its own address has loaded, or where the
  // content policy refused it) shares the origin too, but only this document could put
  // anything into it.
  function reachable(win) {
    for (var i = 0; i < win.length; i++) {
      var child = win[i];
      try {
        if (child.document && child.location.href !== 'about:blank') return true;
      } catch (_) { }
      if (reachable(child)) return true;
    }
    return false;
  }

  function open() {
    if (!closed && reachable(window)) closed = true;
    return !closed;
  }

  function send(name, message) {
    if (!open()) return;
    document.dispatchEvent(new CustomEvent(name, { detail: JSON.stringify(message) }));
  }

  document.addEventListener('__quellmoth_ipc_call', function (e) {
    if (e.target !== document || typeof e.detail !== 'string' || !open()) return;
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
