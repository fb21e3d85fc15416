// The desktop web view's own speech synthesis, offline: which voices it lists, and whether an
// utterance in the first US English one starts and ends. Each result goes to the test through
// the fixture server's report endpoint.
const report = (line) => fetch('/__test/report?' + encodeURIComponent(line));

function voices() {
  const now = speechSynthesis.getVoices();
  if (now.length) return Promise.resolve(now);
  return new Promise((resolve) => {
    speechSynthesis.addEventListener('voiceschanged', () => resolve(speechSynthesis.getVoices()), { once: true });
  });
}

async function main() {
  if (typeof speechSynthesis === 'undefined') return report('error no speech synthesis');
  const list = await voices();
  await report(`voices ${list.length} ${list.map((v) => `${v.name}/${v.lang}/${v.localService}`).join(',')}`);
  const voice = list.find((v) => /^en[-_]US$/i.test(v.lang)) ?? list[0];
  const u = new SpeechSynthesisUtterance('Start the tests now.');
  if (voice) u.voice = voice;
  u.rate = 1.2;
  const events = [];
  await new Promise((resolve) => {
    u.onstart = () => events.push('start');
    u.onboundary = () => events.includes('boundary') || events.push('boundary');
    u.onend = () => {
      events.push('end');
      resolve();
    };
    u.onerror = (e) => {
      events.push(`error:${e.error}`);
      resolve();
    };
    speechSynthesis.speak(u);
  });
  await report(`spoke ${voice ? voice.name : 'none'} ${events.join(',')}`);
  await report('ready');
}

main().catch((e) => report(`error ${e}`));
