// After the card's own markup: the page may send the card's context now.
export default function cardReady() {
  window.__qlm.post({ __type: 'card-ready' });
}
