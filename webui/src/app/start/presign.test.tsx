// The start document's sign-in screen in a newcomer's desktop window, built as the build builds
// it and shown by the start document's own script: what is done on it before the application's
// code is in reaches the live sign-in dialog, and it gives way to whatever the session decides.
import { readFileSync } from 'node:fs';
import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, render } from '@testing-library/react';
import { fake, settle } from '../../testing/fakeAuthClient';
import { installFakeNative, type FakeNative } from '../../testing/fakeNative';
import { closeSignInDialog } from '../../entities/auth';
import { DRAG_REGION_ATTRIBUTE } from '../../lib/desktop/ipc';
import { typeInto } from '../../lib/presign';
import { presignHtml } from '../../../tools/presign.mjs';
import { renderPresignMarkup } from './presignMarkup';
import { SignInGate } from './SignInGate';
import { WindowChrome } from '../WindowChrome';
import { ErrorBoundary } from '../../components/ErrorBoundary';
import { RouteError } from '../routes/RouteError';

vi.mock('../../entities/auth/authClient', () => import('../../testing/fakeAuthClient'));

const boot = readFileSync(`${__dirname}/../../../public/boot.js`, 'utf8');
// What the start document calls right after the template.
const placePresign = () => window.__quellmothPlacePresign?.();
let native: FakeNative;

beforeEach(async () => {
  fake.reset();
  localStorage.clear();
  sessionStorage.clear();
  closeSignInDialog();
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  // jsdom lays nothing out; the code field asks what sits under its slots.
  document.elementFromPoint ??= () => null;
  native = installFakeNative();
  document.body.innerHTML = '<div id="root"></div>';
  const markup = await renderPresignMarkup();
  document.documentElement.removeAttribute('data-presign');
  delete window.__quellmothPlacePresign;
  new Function(boot)();
  // The start document's body as the build writes it, and its call, as parsing would run it.
  document.body.innerHTML = `${presignHtml(markup)}<div id="root"></div>`;
  placePresign();
});

afterEach(() => {
  cleanup();
  native.uninstall();
  vi.restoreAllMocks();
});

const presign = () => document.getElementById('presign');
const inPresign = <T extends Element>(selector: string) => presign()!.querySelector<T>(selector)!;

function startGate() {
  fake.session = { data: null, isPending: true };
  render(
    <>
      <WindowChrome />
      <SignInGate loading={<p>loading</p>}>
        <p>app</p>
      </SignInGate>
    </>,
    { container: document.getElementById('root')! },
  );
}

describe("the start document's sign-in screen", () => {
  it('stays a template where the start document does not show it, and so is found by nothing', () => {
    document.documentElement.removeAttribute('data-presign');
    delete window.__quellmothPlacePresign;
    localStorage.setItem('quelmo_signed_in', '1');
    new Function(boot)();
    document.body.innerHTML = `${presignHtml('<div id="presign"><div data-slot="dialog-overlay" data-state="open"></div></div>')}<div id="root"></div>`;
    placePresign();
    expect(document.getElementById('presign')).toBeNull();
    expect(document.querySelector('[data-slot="dialog-overlay"]')).toBeNull();
  });

  it('is the dialog the application draws, focused where the live one is, with ids of its own', () => {
    expect(document.documentElement.hasAttribute('data-presign')).toBe(true);
    const dialog = inPresign('[role="dialog"]');
    expect(dialog.className).toBe('dialog sign-in-dialog');
    expect([...dialog.querySelectorAll('button')].map((b) => b.textContent)).toEqual(['Continue with Google', 'Continue with Email']);
    expect(inPresign('input[name="email"]').hasAttribute('autofocus')).toBe(true);
    expect([...presign()!.querySelectorAll('[id]')].every((el) => el.id.startsWith('presign'))).toBe(true);
    expect(document.getElementById(dialog.getAttribute('aria-labelledby')!)?.textContent).toBe('Quellmoth');
    expect(presign()!.querySelector('[data-testid]')).toBeNull();
    // Its drag strip moves the window through the page global, without the application's code.
    expect(inPresign('.window-drag-strip').hasAttribute(DRAG_REGION_ATTRIBUTE)).toBe(true);
  });

  it('hands what was typed, the focus and a press of "Continue with Email" to the live dialog', async () => {
    fake.sendOtp.mockResolvedValue({ data: { success: true }, error: null });
    const email = inPresign<HTMLInputElement>('input[name="email"]');
    email.focus();
    typeInto(email, 'me@example.com');
    const press = new MouseEvent('click', { bubbles: true, cancelable: true });
    inPresign('button[type="submit"]').dispatchEvent(press);
    // The stand-in's form never submits the page away.
    expect(press.defaultPrevented).toBe(true);

    // Another dialog up meanwhile, with controls like the sign-in dialog's, gets none of it.
    const other = document.createElement('div');
    other.setAttribute('role', 'dialog');
    other.innerHTML = '<button type="button">Google?</button><input type="email" name="email"><button type="submit">Email?</button>';
    const otherPress = vi.fn();
    other.addEventListener('click', otherPress);
    document.body.append(other);

    startGate();
    expect(presign()).not.toBeNull();
    await act(async () => fake.setSession(null));
    expect(presign()).toBeNull();
    expect(document.documentElement.hasAttribute('data-presign')).toBe(false);
    const live = document.querySelector<HTMLInputElement>('.sign-in-dialog input[name="email"]')!;
    expect(live.value).toBe('me@example.com');
    expect(document.activeElement).toBe(live);
    await act(async () => new Promise((r) => setTimeout(r, 0)));
    await settle();
    expect(fake.sendOtp).toHaveBeenCalledTimes(1);
    expect(fake.sendOtp).toHaveBeenCalledWith(expect.objectContaining({ email: 'me@example.com' }));
    expect(other.querySelector('input')!.value).toBe('');
    expect(otherPress).not.toHaveBeenCalled();
    other.remove();
  });

  it("passes a press of a window button to the live window's", async () => {
    native = installFakeNative({ 'plugin:window|close': () => null, 'plugin:window|is_maximized': () => false });
    inPresign<HTMLButtonElement>('button[aria-label="Close"]').click();
    expect(native.commands()).not.toContain('plugin:window|close');
    startGate();
    await act(async () => fake.setSession(null));
    await act(async () => new Promise((r) => setTimeout(r, 0)));
    expect(native.commands()).toContain('plugin:window|close');
  });

  it('gives way to the application when the session answers with a user, and its presses are dropped', async () => {
    inPresign<HTMLButtonElement>('button[type="submit"]').click();
    startGate();
    await act(async () => fake.setSession({ id: 'u1', email: 'u@example.com', isAnonymous: false }));
    await act(async () => new Promise((r) => setTimeout(r, 0)));
    expect(presign()).toBeNull();
    expect(document.getElementById('root')!.textContent).toContain('app');
    expect(document.querySelector('[role="dialog"]')).toBeNull();
    expect(fake.sendOtp).not.toHaveBeenCalled();
  });

  it('gives way to an error screen', () => {
    const Broken = () => {
      throw new Error('broken');
    };
    const screens: [string, () => void][] = [
      ['the error boundary', () => render(<ErrorBoundary><Broken /></ErrorBoundary>, { container: document.getElementById('root')! })],
      ['a route that failed', () => render(<RouteError error={new Error('broken')} reset={() => undefined} />, { container: document.getElementById('root')! })],
    ];
    for (const [name, show] of screens) {
      document.body.innerHTML = `${presignHtml('<div id="presign"></div>')}<div id="root"></div>`;
      placePresign();
      expect(document.documentElement.hasAttribute('data-presign'), name).toBe(true);
      expect(presign(), name).not.toBeNull();
      show();
      expect(presign(), name).toBeNull();
      expect(document.documentElement.hasAttribute('data-presign'), name).toBe(false);
      cleanup();
    }
  });
});
