// A scripted stand-in for the payment provider's SDK object, for tests: the card field is a
// plain input, and each confirmation answers with the next step of the script ("succeed",
// "action": needs an extra step, "fail"); `retrieve` is the status a fetched intent reports.
// Self-contained (no outside names), so a browser test can serve its source in place of the
// provider's script. What was asked is kept in `window.__fakeStripe.calls`.
export function fakeStripe(script) {
  const steps = [...((script && script.confirm) || ['succeed'])];
  const calls = [];
  const record = (name, args) => {
    calls.push({ name, args: JSON.parse(JSON.stringify(args ?? null)) });
  };
  if (typeof window !== 'undefined') window.__fakeStripe = { calls };
  const answer = (clientSecret) => {
    const step = steps.length > 1 ? steps.shift() : steps[0];
    const id = String(clientSecret).split('_secret')[0];
    if (step === 'fail') return { error: { type: 'card_error', message: 'Your card was declined.' } };
    if (step === 'action') return { paymentIntent: { id, status: 'requires_action' } };
    return { paymentIntent: { id, status: 'succeeded' } };
  };
  let lastCard = null;
  const element = () => {
    const handlers = {};
    let node = null;
    const el = {
      mount(target) {
        node = typeof target === 'string' ? document.querySelector(target) : target;
        const input = document.createElement('input');
        input.setAttribute('aria-label', 'Card number');
        input.setAttribute('inputmode', 'numeric');
        input.placeholder = '1234 1234 1234 1234';
        input.className = 'fake-card-input';
        input.addEventListener('input', () => (handlers.change || []).forEach((fn) => fn({ complete: input.value.replace(/\D/g, '').length >= 16, empty: !input.value, error: undefined })));
        node.appendChild(input);
        setTimeout(() => (handlers.ready || []).forEach((fn) => fn({})), 0);
      },
      on(event, fn) {
        (handlers[event] = handlers[event] || []).push(fn);
        return el;
      },
      off(event, fn) {
        handlers[event] = (handlers[event] || []).filter((h) => h !== fn);
        return el;
      },
      update() {},
      focus() {},
      blur() {},
      clear() {},
      unmount() {
        if (node) node.textContent = '';
      },
      destroy() {
        if (node) node.textContent = '';
      },
    };
    return el;
  };
  return {
    elements() {
      return {
        create(type, options) {
          record('elements.create', { type, options: options ?? null });
          lastCard = element();
          return lastCard;
        },
        getElement() {
          return lastCard;
        },
        update() {},
      };
    },
    async confirmCardPayment(clientSecret, data) {
      record('confirmCardPayment', { clientSecret, data: data ? { ...data, payment_method: typeof data.payment_method === 'string' ? data.payment_method : data.payment_method && { billing_details: data.payment_method.billing_details, card: !!data.payment_method.card } } : null });
      return answer(clientSecret);
    },
    async retrievePaymentIntent(clientSecret) {
      record('retrievePaymentIntent', { clientSecret });
      return { paymentIntent: { id: String(clientSecret).split('_secret')[0], status: (script && script.retrieve) || 'requires_confirmation' } };
    },
    async createToken() {
      return { error: { message: 'not scripted' } };
    },
    async createPaymentMethod() {
      return { error: { message: 'not scripted' } };
    },
    _registerWrapper() {},
    registerAppInfo() {},
  };
}
