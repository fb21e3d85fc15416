// The floating layout: bars over a full-height main area. On the left the logo button (on a
// phone the menu button and its side sheet); on the right the windows' controls (or the bar of
// the window selection) and the account controls.
import { useEffect, useState, type ReactNode } from 'react';
import { useAppUser, useUserSettings } from '../../entities/auth';
import { AccountLinks } from '../billing';
import { openSettings } from '../../entities/settings';
import { DevicesButton } from '../devices';
import { useProjectList } from '../../entities/projects';
import { DesktopRows, ParkPreviewsButton, useDesktopsOffered, ViewOptions, WindowSelectionBar } from '../windows';
import { useDesktopStore, usePreviewControls } from '../../entities/windows';
import { DialogContent, DialogRoot, DialogTitle } from '../../components/ui/dialog';
import { AppLink } from './AppLink';
import { AgentsButton, ProjectPicker, showsProjectPicker } from './Sidebar';
import { UserMenu } from './UserMenu';
import { NotificationBell } from './NotificationBell';
import { MenuIcon } from './icons';

export interface FloatingBarsProps {
  projectId: string | null;
  // The page decides which controls the bars carry: the board has them all, a page only the
  // account's, a todo open on a phone none.
  controls: 'all' | 'account' | 'none';
  phone: boolean;
  // Changes whenever the project, page or todo does: the side sheet closes then, and when the
  // desktop changes.
  place: string;
}

function usePickerShown(): boolean {
  const user = useAppUser();
  const settings = useUserSettings();
  const projects = useProjectList();
  const teamAccess = Boolean((user as { teamAccess?: boolean } | null)?.teamAccess);
  return Boolean(projects.data && showsProjectPicker(settings?.['showProjectPickerInSidebar'], projects.data, teamAccess));
}

function AccountControls() {
  const signedIn = useAppUser((u) => u !== null);
  return (
    <div className="floating-bar-account">
      {signedIn ? <NotificationBell /> : null}
      {signedIn ? <AccountLinks className="floating-account-button" align="end" /> : null}
      <UserMenu />
    </div>
  );
}

// The rows of the side sheet, and of the logo's menu on a wide screen: the ways to the dialogs and
// pages that the sidebar layout keeps in its sidebar.
function NavigationRows({ projectId, boardLink }: { projectId: string | null; boardLink: boolean }) {
  const signedIn = useAppUser((u) => u !== null);
  return (
    <nav className="menu-sheet-rows" aria-label="Menu">
      {boardLink ? (
        <AppLink href={projectId ? `/${projectId}` : '/'} className="nav-row">
          Dashboard
        </AppLink>
      ) : null}
      <AgentsButton />
      <DevicesButton />
      {signedIn ? (
        <button type="button" className="nav-row" aria-haspopup="dialog" onClick={() => openSettings()}>
          Settings
        </button>
      ) : null}
      <AppLink href="/todos" className="nav-row">
        TODO Registry
      </AppLink>
      <AppLink href="/downloads" className="nav-row">
        Downloads
      </AppLink>
    </nav>
  );
}

function MenuSheet({ projectId, place, pickerShown }: { projectId: string | null; place: string; pickerShown: boolean }) {
  const [open, setOpen] = useState(false);
  const projects = useProjectList();
  const signedIn = useAppUser((u) => u !== null);
  const desktops = useDesktopsOffered(true);
  useEffect(() => setOpen(false), [place]);
  return (
    <DialogRoot open={open} onOpenChange={setOpen}>
      <button type="button" className="floating-bar-button" aria-label="Open menu" aria-haspopup="dialog" aria-expanded={open} onClick={() => setOpen(true)}>
        <MenuIcon />
      </button>
      <DialogContent className="menu-sheet" aria-describedby={undefined}>
        <DialogTitle className="sr-only">Menu</DialogTitle>
        <AppLink href="/" className="logo" aria-label="Board: return to your tasks">
          Quellmoth
        </AppLink>
        {pickerShown && projects.data ? <ProjectPicker projects={projects.data} current={projectId} /> : null}
        {desktops ? <DesktopRows /> : null}
        <NavigationRows projectId={projectId} boardLink />
        <footer className="menu-sheet-account">
          {signedIn ? <AccountLinks /> : null}
          <UserMenu />
        </footer>
      </DialogContent>
    </DialogRoot>
  );
}

// On a wide screen the logo leads to the board; the rest of the sidebar's ways sit in a menu
// beside it, so that the floating layout leaves nothing out.
function WideLeft({ projectId, pickerShown }: { projectId: string | null; pickerShown: boolean }) {
  const projects = useProjectList();
  const [open, setOpen] = useState(false);
  return (
    <div className="floating-bar-left">
      <AppLink href="/" className="logo floating-logo" aria-label="Board: return to your tasks">
        Quellmoth
      </AppLink>
      {pickerShown && projects.data ? <ProjectPicker projects={projects.data} current={projectId} /> : null}
      <DialogRoot open={open} onOpenChange={setOpen}>
        <button type="button" className="floating-bar-button" aria-label="More" aria-haspopup="dialog" aria-expanded={open} onClick={() => setOpen(true)}>
          <MenuIcon />
        </button>
        <DialogContent className="menu-sheet" aria-describedby={undefined} onClick={(e) => (e.target as HTMLElement).closest('a, button') && setOpen(false)}>
          <DialogTitle className="sr-only">Menu</DialogTitle>
          <NavigationRows projectId={projectId} boardLink />
        </DialogContent>
      </DialogRoot>
    </div>
  );
}

export function FloatingBars({ projectId, controls, phone, place }: FloatingBarsProps): ReactNode {
  const selecting = usePreviewControls((s) => s.selecting);
  const pickerShown = usePickerShown();
  const desktop = useDesktopStore((s) => s.activeId);
  if (controls === 'none') return null;
  return (
    <header className="floating-bar">
      {phone ? <MenuSheet projectId={projectId} place={`${place}|${desktop}`} pickerShown={pickerShown} /> : <WideLeft projectId={projectId} pickerShown={pickerShown} />}
      <div className="floating-bar-right">
        {controls === 'all' && selecting ? <WindowSelectionBar /> : null}
        {controls === 'all' && !selecting ? (
          <div className="floating-view-controls">
            {phone ? null : <ParkPreviewsButton />}
            <ViewOptions viewId={projectId} phone={phone} />
          </div>
        ) : null}
        {/* The selection is a mode of its own: its bar takes the account controls' room. */}
        {controls === 'all' && selecting ? null : <AccountControls />}
      </div>
    </header>
  );
}
