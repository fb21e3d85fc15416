// What a signed-in user's screens need around them: the realtime layer's services (installed as
// this chunk loads, before any screen can connect), the session's providers and, in the desktop
// application, its desktop services. A chunk of its own, loaded when a session exists, so the
// sign-in screen does not wait for its code.
import type { ReactNode } from 'react';
import { isDesktop } from '../../lib/desktop/setting';
import { appNavigate } from '../../entities/workspace';
import { DesktopProvider } from './DesktopProvider';
import { installRealtimeServices } from './realtimeServices';
import { SessionProviders } from './SessionProviders';

// A notification's link comes from the backend: only a path of this application is followed.
installRealtimeServices((to) => void appNavigate(to));

// Show blocks draw themselves in the chat once their code is in; the chat redraws its blocks when
// a renderer arrives. Only a session's screens show a chat, so the code comes with them.
void import('../../features/showblocks').then((m) => m.registerShowBlocks());

export default function SignedInServices({ children }: { children: ReactNode }) {
  return (
    <>
      <SessionProviders />
      {children}
      {isDesktop() ? <DesktopProvider /> : null}
    </>
  );
}
