// Runs at the start of every document of the main view, before any script of the document.
// A subframe holding a document of the application's own origin would share the top frame's
// reach: its page global, its DOM events (the channel), its storage. The pages' content policy
// keeps such documents from being fetched (qmapp:, blob: and data: frames are refused); what it
// cannot refuse are inline documents (srcdoc, about:blank) that inherit the origin because they
// are not sandboxed, or sandboxed with allow-same-origin. Those are taken out of the page here,
// before their own scripts run. Frames of other origins pass untouched.
(function (appOrigin) {
  'use strict';
  // A frame's initial empty document has the origin of the page that made the frame (a
  // preview has one until its address loads): only that page can write into it.
  if (window.top === window || self.origin !== appOrigin || location.href === 'about:blank') return;
  var host = null;
  try { host = window.frameElement; } catch (_) { }
  try { window.stop(); } catch (_) { }
  if (host && host.parentNode) host.parentNode.removeChild(host);
})
