// The one channel to the page, the frame's first script. Every message carries this document's
// key, which only the harness knew; a document the frame navigates to has no key and so no
// channel. Listeners only hear the parent window.
export default function installChannel(key) {
  const parent = window.parent;
  const listeners = [];
  function post(message, transfer) {
    message.__k = key;
    parent.postMessage(message, '*', transfer || []);
  }
  window.addEventListener('message', (e) => {
    if (e.source !== parent) return;
    for (let i = 0; i < listeners.length; i++) listeners[i](e.data);
  });
  const on = (listener) => {
    listeners.push(listener);
  };
  Object.defineProperty(window, '__qlm', { value: Object.freeze({ post, on }) });
}
