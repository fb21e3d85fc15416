// The page global of the application's main view, run in the page's own world before any page
// script. It talks to the native side only through the isolated bridge script (ipc_bridge.js),
// by DOM events on this document. A frame of this origin could reach both: none is let in (the
// page's content policy and the frame guard), and the bridge closes the channel should one
// appear all the same.
(function (init) {
  'use strict';
  if (window.top !== window || window.__QUELLMOTH_IPC__) return;
  var CALL = '__quellmoth_ipc_call';
  var REPLY = '__quellmoth_ipc_reply';
  var EVENT = '__quellmoth_ipc_event';
  var nextCall = 1;
  var nextListener = 1;
  var pending = new Map();
  var listeners = new Map();

  document.addEventListener(REPLY, function (e) {
    var m;
    try { m = JSON.parse(e.detail); } catch (_) { return; }
    var p = pending.get(m.id);
    if (!p) return;
    pending.delete(m.id);
    if (m.ok) p.resolve(m.value); else p.reject(m.error);
  });

  document.addEventListener(EVENT, function (e) {
    var m;
    try { m = JSON.parse(e.detail); } catch (_) { return; }
    var handlers = listeners.get(m.event);
    if (!handlers) return;
    Array.from(handlers.values()).forEach(function (h) {
      try { h({ event: m.event, payload: m.payload }); } catch (err) { console.error(err); }
    });
  });

  function invoke(cmd, args) {
    return new Promise(function (resolve, reject) {
      var id = nextCall++;
      var text;
      try {
        text = JSON.stringify({ id: id, cmd: String(cmd), args: args === undefined ? {} : args });
      } catch (err) {
        reject(String(err));
        return;
      }
      pending.set(id, { resolve: resolve, reject: reject });
      document.dispatchEvent(new CustomEvent(CALL, { detail: text }));
    });
  }

  // The native side delivers only the events a listener is registered for, so a handler is
  // live once the native side has it.
  function listen(event, handler) {
    var id = nextListener++;
    return invoke('plugin:event|listen', { event: String(event), handler: id }).then(function () {
      if (!listeners.has(event)) listeners.set(event, new Map());
      listeners.get(event).set(id, handler);
      return id;
    });
  }

  function unlisten(event, id) {
    var handlers = listeners.get(event);
    if (handlers) handlers.delete(id);
    return invoke('plugin:event|unlisten', { event: String(event), eventId: id }).then(function () { });
  }

  // The drag-region attribute: a primary press on an element that carries it (or on anything
  // inside one whose value is "deep") moves the window; a double press toggles maximize.
  var DRAG_REGION = 'data-quellmoth-drag-region';
  document.addEventListener('mousedown', function (e) {
    if (e.button !== 0 || !e.target || !e.target.closest) return;
    var region = e.target.closest('[' + DRAG_REGION + ']');
    if (!region || (region !== e.target && region.getAttribute(DRAG_REGION) !== 'deep')) return;
    e.preventDefault();
    var cmd = e.detail === 2 ? 'plugin:window|internal_toggle_maximize' : 'plugin:window|start_dragging';
    invoke(cmd, {}).catch(function () { });
  });

  Object.defineProperty(window, '__QUELLMOTH_IPC__', {
    value: Object.freeze({
      invoke: invoke,
      listen: listen,
      unlisten: unlisten,
      os: Object.freeze(init.os),
      app: Object.freeze(init.app),
      window: Object.freeze(init.window),
    }),
    writable: false,
    configurable: false,
  });
})
