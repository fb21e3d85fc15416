// The real application's main window as X sees it, for the GUI test and the benchmark that
// drive it: found by its title, and read back as pixels.
import { execFileSync } from 'node:child_process';

export function xdotool(...args) {
  return execFileSync('xdotool', args, { encoding: 'utf8' }).trim();
}

export function findWindow() {
  try {
    // "Quellmoth", or once signed in the folder's name before it ("launch - Quellmoth").
    return xdotool('search', '--onlyvisible', '--name', '(^| - )Quellmoth$').split('\n')[0];
  } catch {
    return null;
  }
}

// The window's place and size on the screen: {X, Y, WIDTH, HEIGHT, SCREEN, WINDOW} as numbers.
export function windowGeometry(win) {
  return Object.fromEntries(
    xdotool('getwindowgeometry', '--shell', win)
      .split('\n')
      .map((l) => l.split('='))
      .map(([k, v]) => [k, Number(v)]),
  );
}

// The window's pixels as uncompressed PPM, so equal screens give equal bytes.
export function windowPixels(win) {
  return execFileSync('import', ['-window', win, 'ppm:-'], { maxBuffer: 64 * 1024 * 1024 });
}

// Bounded: until two captures in a row agree (the page has painted what it has).
export async function settledPixels(win) {
  let last = windowPixels(win);
  for (let i = 0; i < 60; i++) {
    await new Promise((r) => setTimeout(r, 250));
    const next = windowPixels(win);
    if (next.equals(last)) return next;
    last = next;
  }
  throw new Error('the window kept changing');
}
