// Updates of the desktop application: ask the native updater, install with progress, restart.
// The toast and the error screen share these steps and differ only in what they show.
import { invoke, listen } from './ipc';
import type { NativeUpdate } from './native-contract';

export const RESTART_PAINT_DELAY_MS = 1_000;

export type UpdateInfo = NativeUpdate;

export async function checkForUpdate(): Promise<UpdateInfo | null> {
  return (await invoke('plugin:updater|check', {})) ?? null;
}

// Downloaded over announced bytes, rounded and held at 99 until the download ends; 0 while no
// length was announced.
export function downloadPercent(downloaded: number, total: number | null, finished: boolean): number {
  if (finished) return 100;
  if (!total || total <= 0) return 0;
  return Math.min(99, Math.round((downloaded / total) * 100));
}

// Downloads, verifies and installs; `onPercent` follows the download. Rejects with the native
// side's error text.
export async function downloadAndInstall(update: UpdateInfo, onPercent: (percent: number) => void): Promise<void> {
  let total: number | null = null;
  let downloaded = 0;
  const unlisten = await listen('updater-download', ({ payload }) => {
    if (payload.event === 'Started') {
      total = payload.contentLength;
      downloaded = 0;
    } else if (payload.event === 'Progress') downloaded += payload.chunkLength;
    onPercent(downloadPercent(downloaded, total, payload.event === 'Finished'));
  });
  try {
    await invoke('plugin:updater|download_and_install', { rid: update.rid });
    onPercent(100);
  } finally {
    unlisten();
  }
}

const nextFrame = () => new Promise<void>((resolve) => requestAnimationFrame(() => resolve()));

// Lets "Restarting…" reach the screen (two frames and a second), then restarts the application.
export async function restartAfterPaint(): Promise<void> {
  await nextFrame();
  await nextFrame();
  await new Promise((resolve) => setTimeout(resolve, RESTART_PAINT_DELAY_MS));
  await invoke('plugin:process|restart');
}
