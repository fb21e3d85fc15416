// The CLI tools catalogue: what the web UI knows about each command-line tool it can install,
// check and sign in to on a user's machine. The entries are deployment data (catalog.ts loads
// them); this file is their shape.
import type { DeviceToolState } from '../../../lib/api/router';

export const TOOL_CATEGORIES = [
  'development', 'utility', 'cloud', 'social', 'media', 'deployment', 'productivity', 'design',
  'marketing', 'email', 'monitoring', 'security', 'ecommerce', 'networking', 'payments', 'database',
] as const;
export type ToolCategory = (typeof TOOL_CATEGORIES)[number];

// "bun" installs and uninstalls the way "npm" does.
export type ToolInstaller = 'npm' | 'bun' | 'system' | 'binary' | 'pip';

export const PLATFORM_KEYS = ['linux-x86_64', 'linux-aarch64', 'darwin-x86_64', 'darwin-aarch64', 'windows-x86_64'] as const;
// "{os}-{arch}"; an architecture the machine reports that is not one of the usual two stays as
// reported, so the key may be none of PLATFORM_KEYS.
export type PlatformKey = string;

export interface BinaryDownload {
  url: string;
  archive?: 'tar.gz' | 'zip';
  // The executable's path inside the archive.
  extract?: string;
  // The download's SHA-256 (hex). A download without one, or whose bytes do not match it, is
  // never unpacked or run.
  sha256?: string;
}

// One kind of cloud storage reached through rclone remotes.
export interface RcloneProvider {
  label: string;
  remoteName: string;
  rcloneType: string;
  authType: 'oauth' | 'credentials';
  // Prints the account's e-mail address; "{{REMOTE}}" marks the remote's name.
  userInfoCmd?: string;
  // Folder commands; "{{TARGET}}" marks the quoted "{remote}:{path}".
  mkdir?: string;
  delete?: string;
}

export interface ToolEntry {
  label: string;
  summary: string;
  description: string;
  category: ToolCategory;
  installer: ToolInstaller;
  pkg?: string;
  // pip: the requirement texts to install.
  packages?: string[];
  // The executable's name when it is not the tool's key.
  binName?: string;
  binary?: Partial<Record<PlatformKey, BinaryDownload>>;
  // "system" tools bring their own commands.
  installCmd?: string;
  uninstallCmd?: string;
  uninstallCmdWindows?: string;
  versionCmd?: string;
  // Exits 0 when signed in; its output names the account.
  statusCmd?: string;
  // "<name>" placeholders mark secrets the user types.
  loginCmd?: string;
  // "{{ACCOUNT}}" marks the account.
  logoutCmd?: string;
  loginNeedsPty?: boolean;
  loginNoBrowser?: boolean;
  loginTerminalHint?: string;
  // First group (or the whole match) is the sign-in link.
  oauthUrlPattern?: string;
  oauthCallbackPort?: number;
  deviceCodePattern?: string;
  sessionIdPattern?: string;
  stdinPaste?: boolean;
  canStreamLogin?: boolean;
  // Under the home folder.
  credentialPaths?: string[];
  preinstallCloud?: boolean;
  preinstallCorvane?: boolean;
  cloudInstallCmd?: string;
  cloudVerifyCmd?: string;
  cloudAptPackages?: string[];
  platformAuth?: boolean;
  authType?: 'oauth' | 'credentials';
  connectCmd?: string;
  remoteName?: string;
  rcloneType?: string;
  // The service's own tools, and basic utilities.
  internal?: boolean;
  commodity?: boolean;
  aliases?: string[];
  // Its distinct first groups over the status output are the signed-in accounts.
  accountPattern?: string;
  // The sign-in button's label, where the tool has a name for it ("Sign in with GitHub").
  signInWith?: string;
  // What the agent should know to set the tool up for the user.
  setupGuidance?: string;
  // There is no way to install the tool from here: what the user can do instead.
  manualInstall?: string;
  // rclone: the kinds of storage it connects, by key.
  providers?: Record<string, RcloneProvider>;
}

export type ToolCatalog = Record<string, ToolEntry>;

// What a machine reports of one tool (its tool probe, or a status check).
export type ToolState = DeviceToolState;
export type MachineTools = Record<string, ToolState>;
