// The browser's own alert, confirm and prompt, said to come from the snippet. The desktop shell
// titles such a dialog with the application's address, so without this it reads as the
// application's own. A snippet that opens them again and again has the next ones answered at once
// (alert closed, confirm false, prompt null), as a browser does once the user asks it to stop a
// page's dialogs.
export default function nameDialogs(label) {
  const W = window;
  const who = '“' + label + '” (a snippet in this chat) says:';
  const MAX = 3;
  const SPAN = 10000;
  const times = [];
  function allow() {
    const t = Date.now();
    while (times.length && t - times[0] >= SPAN) times.shift();
    if (times.length >= MAX) return false;
    times.push(t);
    return true;
  }
  function wrap(name, none) {
    const f = W[name];
    Object.defineProperty(W, name, {
      configurable: false,
      writable: false,
      value: function (m) {
        if (!allow()) {
          console.warn('Dialog refused: this snippet opened too many');
          return none;
        }
        const a = [].slice.call(arguments);
        a[0] = who + '\n\n' + (m === undefined ? '' : String(m));
        return f.apply(W, a);
      },
    });
  }
  wrap('alert', undefined);
  wrap('confirm', false);
  wrap('prompt', null);
}
