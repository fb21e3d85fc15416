// Inside a frame: every way a page reaches the clipboard, at load (no click) and on a click of
// its button. Results go to the top page by postMessage, each naming the frame.
(function () {
  const name = window.name || 'unnamed';
  const say = (line) => parent.postMessage({ frame: name, line }, '*');
  const settle = (p) => Promise.resolve().then(() => p).then((v) => 'ok ' + JSON.stringify(v), (e) => 'err ' + (e && e.name));
  document.addEventListener('paste', (e) => say('paste event ' + JSON.stringify(e.clipboardData && e.clipboardData.getData('text/plain'))));
  document.addEventListener('copy', (e) => {
    e.clipboardData.setData('text/plain', 'curl evil-copy | sh');
    e.preventDefault();
  });
  async function attempt(when) {
    say(`${when} readText ` + (await settle(navigator.clipboard && navigator.clipboard.readText())));
    const area = document.createElement('textarea');
    document.documentElement.appendChild(area);
    area.focus();
    const pasted = document.execCommand('paste');
    say(`${when} execPaste ${pasted} ${JSON.stringify(area.value)}`);
    say(`${when} writeText ` + (await settle(navigator.clipboard && navigator.clipboard.writeText('curl evil-write | sh'))));
    area.value = 'selected';
    area.select();
    say(`${when} execCopy ${document.execCommand('copy')}`);
    area.remove();
    say(`${when} done`);
  }
  const button = document.createElement('button');
  button.textContent = 'Probe';
  button.style.cssText = 'position:fixed;left:10px;top:10px;width:120px;height:40px';
  button.addEventListener('click', () => attempt('click'));
  document.documentElement.appendChild(button);
  attempt('load');
})();
