// Boot scripts of the start document: they run before the application's module so that the
// first frame already has the right theme and no landing-page flash.
(function () {
  'use strict';
  var STALE_CHUNK =
    /ChunkLoadError|Loading chunk [\w-]+ failed|(Failed to|error) (load|fetch|loading)( dynamically imported)? (module|chunk)|Importing a module script failed/i;
  var STALE_CHUNK_WINDOW_MS = 60000;

  // Reloads once for a script chunk that a newer build replaced; a second failure within a
  // minute on the same address is left to the error screen. Returns whether it reloads.
  function reloadForStaleChunk(message) {
    if (!STALE_CHUNK.test(String(message || ''))) return false;
    try {
      var key = '__chunkReload:' + location.pathname + location.search;
      var last = Number(sessionStorage.getItem(key) || 0);
      var now = Date.now();
      if (last && now - last < STALE_CHUNK_WINDOW_MS) return false;
      sessionStorage.setItem(key, String(now));
    } catch (e) {
      return false;
    }
    location.reload();
    return true;
  }
  window.__quellmothStaleChunk = reloadForStaleChunk;
  window.addEventListener('error', function (ev) {
    reloadForStaleChunk((ev && ev.message) || (ev && ev.error && ev.error.message));
  });
  window.addEventListener('unhandledrejection', function (ev) {
    var r = ev && ev.reason;
    reloadForStaleChunk(r && r.message ? r.message : r);
  });

  try {
    if (localStorage.getItem('appShell') === '1') {
      var style = document.createElement('style');
      style.id = 'anti-landing-flash';
      style.textContent = '[data-landing]{display:none}';
      document.head.appendChild(style);
    }
  } catch (e) {
    /* storage disabled */
  }

  // A page framed by a local development page gets that page's embedding agent.
  var framed = true;
  try {
    framed = window.self !== window.top;
  } catch (e) {
    /* a cross-origin parent: framed */
  }
  if (framed && (location.hostname === 'localhost' || location.hostname === '127.0.0.1')) {
    var agent = document.createElement('script');
    agent.src = '/embed/agent.js';
    document.head.appendChild(agent);
  }

  var theme = 'system';
  try {
    theme = localStorage.getItem('theme') || 'system';
  } catch (e) {
    /* storage disabled */
  }
  if (theme === 'system') {
    theme = window.matchMedia && window.matchMedia('(prefers-color-scheme: dark)').matches ? 'dark' : 'light';
  }
  document.documentElement.classList.add(theme === 'light' ? 'light' : 'dark');

  // A newcomer's desktop window shows the sign-in screen the start document carries (a template
  // the build renders from the application's own, tools/presign.mjs), without waiting for the
  // application's code; src/lib/presign.ts swaps in the live screen. Presses on its controls
  // meanwhile are kept for the live screen: a dialog's by the control's place among its
  // controls, the window buttons by their label. A form never submits natively.
  try {
    var ipc = window.__QUELLMOTH_IPC__;
    if (
      ipc &&
      ipc.os.platform !== 'macos' &&
      /^\/(index\.html|_shell\.html)?$/.test(location.pathname) &&
      localStorage.getItem('quelmo_signed_in') !== '1'
    ) {
      // Called by the start document right after the template (a development server's start
      // document has none).
      window.__quellmothPlacePresign = function () {
        var template = document.getElementById('presign-template');
        if (!template) return;
        template.replaceWith(template.content);
        document.documentElement.setAttribute('data-presign', '');
      };
      var presses = (window.__quellmothPresign = []);
      var keep = function (e) {
        var at = e.target && e.target.closest ? e.target : null;
        if (!at || !at.closest('#presign')) return;
        var dialog = at.closest('[role="dialog"]');
        if (!dialog) {
          var labelled = at.closest('button[aria-label]');
          if (labelled) {
            e.preventDefault();
            presses.push({ kind: 'click', label: labelled.getAttribute('aria-label') });
          }
          return;
        }
        // A submit's target is the form: it is kept by the form's first control.
        var control = e.type === 'submit' ? at.querySelector('button, input') : at.closest('button');
        if (e.type === 'submit') e.preventDefault();
        if (!control) return;
        e.preventDefault();
        presses.push({ kind: e.type, index: Array.prototype.indexOf.call(dialog.querySelectorAll('button, input'), control) });
      };
      document.addEventListener('click', keep, true);
      document.addEventListener('submit', keep, true);
    }
  } catch (e) {
    /* storage disabled: the application draws its own screen */
  }

  function restoreScroll() {
    var saved = null;
    try {
      saved = JSON.parse(sessionStorage.getItem('tsr-scroll-restoration-v1_3') || 'null');
    } catch (e) {
      saved = null;
    }
    var entry = saved && saved[location.href];
    if (entry && typeof entry === 'object') {
      Object.keys(entry).forEach(function (selector) {
        var pos = entry[selector] || {};
        if (selector === 'window') window.scrollTo(pos.scrollX || 0, pos.scrollY || 0);
        else {
          var el = document.querySelector(selector);
          if (el) {
            el.scrollLeft = pos.scrollX || 0;
            el.scrollTop = pos.scrollY || 0;
          }
        }
      });
      return;
    }
    if (location.hash) {
      var target = document.getElementById(decodeURIComponent(location.hash.slice(1)));
      if (target) {
        target.scrollIntoView();
        return;
      }
    }
    window.scrollTo(0, 0);
  }
  document.addEventListener('DOMContentLoaded', restoreScroll);
})();
