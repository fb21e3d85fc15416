// Which controls the toasts keep clear of: with one of our modal dialogs open (Radix, which hides
// the page behind it rather than marking itself aria-modal) only the dialog's own count, and the
// page's again once it has closed.
import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { cleanup, render, waitFor } from '@testing-library/react';
import { Dialog } from './dialog';
import { reachableControls } from './toastPlacement';

// jsdom lays nothing out: each element gets a box at its data-x (the dialog's close button at 0),
// so that none is skipped as unseen and each can be told by its box.
beforeEach(() => {
  vi.spyOn(Element.prototype, 'getBoundingClientRect').mockImplementation(function (this: Element) {
    return new DOMRect(Number(this.getAttribute('data-x') ?? 0), 0, 40, 20);
  });
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  document.body.innerHTML = '';
});

const lefts = () => reachableControls(null).map((b) => b.left);

const page = (
  <header>
    <button type="button" data-x="100">
      Account menu
    </button>
    <button type="button" data-x="200">
      Search
    </button>
  </header>
);

it("counts only an open dialog's controls, and the page's once it has closed", async () => {
  const { rerender } = render(page);
  expect(lefts()).toEqual([100, 200]);
  rerender(
    <>
      {page}
      <Dialog title="Settings" onClose={() => {}}>
        <button type="button" data-x="300">
          Profile
        </button>
      </Dialog>
    </>,
  );
  // The dialog's Profile and Close.
  await waitFor(() => expect(lefts()).toEqual([300, 0]));
  expect(document.querySelector('[role="dialog"]')?.getAttribute('aria-modal')).toBeNull();
  rerender(page);
  await waitFor(() => expect(lefts()).toEqual([100, 200]));
  expect(document.querySelector('[aria-hidden="true"]')).toBeNull();
});
