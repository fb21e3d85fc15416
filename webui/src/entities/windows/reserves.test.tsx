// The header and the composer keep their room: the windows' usable area and the lifted bottom
// cells follow the elements' size, and give the room back when they go.
import { afterEach, beforeEach, expect, it } from 'vitest';
import { cleanup, render } from '@testing-library/react';
import { initialLayoutState, useWindowLayoutStore, usableArea } from '.';
import { useWindowReserve } from './reserves';

function Taker({ kind, top, height }: { kind: 'header' | 'composer'; top: number; height: number }) {
  const reserve = useWindowReserve(kind);
  return (
    <div
      ref={(el) => {
        if (el) el.getBoundingClientRect = () => ({ top, bottom: top + height, left: 0, right: 600, width: 600, height, x: 0, y: top, toJSON: () => ({}) });
        reserve(el);
      }}
    />
  );
}

beforeEach(() => useWindowLayoutStore.setState({ ...initialLayoutState(), viewport: { width: 1280, height: 800 }, safeTop: 32 }));
afterEach(cleanup);

it('the board header and the composer reserve their room while they are shown', () => {
  window.innerHeight = 800;
  const { unmount } = render(
    <>
      <Taker kind="header" top={32} height={56} />
      <Taker kind="composer" top={680} height={96} />
    </>,
  );
  const s = useWindowLayoutStore.getState();
  // The header ends 56 px below the title strip; the composer starts 120 px above the bottom.
  expect(s.headerReserve).toBe(56);
  expect(s.composerReserve).toBe(120);
  expect(usableArea(s).height).toBe(800 - 32 - 56);
  unmount();
  expect(useWindowLayoutStore.getState().headerReserve).toBe(0);
  expect(useWindowLayoutStore.getState().composerReserve).toBe(0);
});
