// The account controls: the user row (avatar, name, plan) opens the user menu, the one place the
// account's own actions live; "Sign in" stands in its place while nobody is signed in. While the
// signed-in user's profile is still on its way the row shows a placeholder, never "Sign in".
import { useState } from 'react';
import type { AppUser } from '../../lib/api/router';
import { authClient, openSignInDialog, signOut, useAppUser, useAuthStore } from '../../entities/auth';
import { BridgeToggle } from '../bridge';
import { UserAvatar } from '../settings';
import { openSettings } from '../../entities/settings';
import { usePlanName } from '../billing';
import {
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuGroup,
  DropdownMenuItem,
  DropdownMenuLabel,
  DropdownMenuSeparator,
  DropdownMenuTrigger,
} from '../../components/ui/dropdown-menu';

function displayName(user: AppUser): string {
  return user.name || user.email || 'You';
}

// The plan the subscription says, once it is known.
function UserRowFace({ user }: { user: AppUser }) {
  const name = displayName(user);
  const plan = usePlanName();
  return (
    <>
      <UserAvatar user={user} />
      <span className="user-row-text">
        <span className="user-row-name">{name}</span>
        {plan ? <span className="user-row-plan">{plan}</span> : null}
      </span>
    </>
  );
}

// The profile did not arrive: the row says so and asks again; signing out stays possible.
function ProfileFailure({ why, sessionUser }: { why: string; sessionUser: { id: string } }) {
  const sync = useAuthStore((s) => s.syncUserProfile);
  return (
    <div className="user-row user-row-failed" role="alert" aria-label="Your account could not be loaded">
      <span className="user-row-text">
        <span className="user-row-name">Your account could not be loaded</span>
        <span className="user-row-plan" title={why}>
          {why}
        </span>
      </span>
      <span className="user-row-actions">
        <button type="button" className="primary" onClick={() => void sync(sessionUser)}>
          Try again
        </button>
        <button type="button" onClick={() => void signOut()}>
          Sign out
        </button>
      </span>
    </div>
  );
}

export function UserMenu() {
  const user = useAppUser();
  const profileError = useAuthStore((s) => s.profileError);
  const session = authClient().useSession();
  const sessionUser = session.data?.user as { isAnonymous?: boolean | null } | undefined;
  // The bridge toggle's confirmation keeps the menu open behind it.
  const [open, setOpen] = useState(false);
  const [held, setHeld] = useState(false);

  if (!user) {
    if (sessionUser && !sessionUser.isAnonymous) {
      if (profileError) return <ProfileFailure why={profileError} sessionUser={session.data!.user} />;
      return <div className="user-row user-row-loading" role="status" aria-label="Loading your account" aria-busy="true" />;
    }
    const guest = Boolean(sessionUser?.isAnonymous);
    return (
      <div className="user-row" role="group" aria-label={guest ? 'Signed in as a guest' : 'Not signed in'}>
        {guest ? <span className="user-row-name">Guest</span> : null}
        <button type="button" className="primary" onClick={openSignInDialog}>
          Sign in
        </button>
      </div>
    );
  }
  return (
    <div className="user-menu-slot" role="group" aria-label={`Signed in as ${user.email ?? displayName(user)}`}>
      <DropdownMenu open={open} onOpenChange={(next) => setOpen(next || held)}>
        <DropdownMenuTrigger asChild>
          <button type="button" className="user-row user-menu-trigger" aria-label="Account menu">
            <UserRowFace user={user} />
          </button>
        </DropdownMenuTrigger>
        <DropdownMenuContent align="start" side="top" className="menu user-menu">
          <DropdownMenuLabel>{user.email ?? displayName(user)}</DropdownMenuLabel>
          <DropdownMenuGroup aria-label="Account">
            <DropdownMenuItem onSelect={() => openSettings()}>Settings</DropdownMenuItem>
            <DropdownMenuItem onSelect={() => openSettings('apikeys')}>API Keys</DropdownMenuItem>
            <BridgeToggle variant="menu" onConfirming={setHeld} />
          </DropdownMenuGroup>
          <DropdownMenuSeparator />
          <DropdownMenuItem onSelect={() => void signOut()}>Sign out</DropdownMenuItem>
        </DropdownMenuContent>
      </DropdownMenu>
    </div>
  );
}
