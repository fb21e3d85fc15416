// Desktop and mobile shells: whether the process arguments have been dealt with (a sign-in link
// may be among them, so the sign-in screen waits for them), and in the desktop shell the sign-in
// links a second start forwards, for as long as the caller is mounted.
import { useEffect, useState } from 'react';
import { isDesktop } from '../../lib/desktop/setting';
import { listenForDeepLinks, processStartupArgs, startupArgsProcessed } from './startupArgs';

export function useStartupArgs(): boolean {
  // The start asked for them before this code loaded: usually they are in by the first render.
  const [ready, setReady] = useState(startupArgsProcessed);
  useEffect(() => {
    let unlisten: (() => void) | null = null;
    let gone = false;
    if (isDesktop()) {
      void listenForDeepLinks().then((fn) => {
        if (gone) fn();
        else unlisten = fn;
      });
    }
    void processStartupArgs().then(() => !gone && setReady(true));
    return () => {
      gone = true;
      unlisten?.();
    };
  }, []);
  return ready;
}
