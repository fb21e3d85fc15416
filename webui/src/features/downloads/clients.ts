// The service's clients and their installers. Where installers are published is the deployment's
// choice (VITE_QUELLMOTH_DOWNLOADS_URL); the file names are the release's.
const DOWNLOADS_BASE = (import.meta.env.VITE_QUELLMOTH_DOWNLOADS_URL || 'https://downloads.quellmoth.com').replace(/\/+$/, '');

export type ClientId = 'app' | 'bridge' | 'cli' | 'edge' | 'embed' | 'extension' | 'ide';

export interface Installer {
  platform: string;
  file: string;
}

export interface Client {
  id: ClientId;
  name: string;
  summary: string;
  installers: Installer[];
}

export const CLIENTS: readonly Client[] = [
  {
    id: 'app',
    name: 'Desktop app',
    summary: 'Your board, your agents and this computer in one window.',
    installers: [
      { platform: 'Windows', file: 'quellmoth-setup-x64.exe' },
      { platform: 'macOS', file: 'quellmoth-universal.dmg' },
      { platform: 'Linux', file: 'quellmoth-x86_64.AppImage' },
    ],
  },
  {
    id: 'bridge',
    name: 'Device bridge',
    summary: 'Lets agents run commands on a machine of yours, inside the folders you allow.',
    installers: [
      { platform: 'Windows', file: 'quellmoth-bridge-x64.exe' },
      { platform: 'macOS', file: 'quellmoth-bridge-macos' },
      { platform: 'Linux', file: 'quellmoth-bridge-linux-x86_64' },
    ],
  },
  {
    id: 'cli',
    name: 'Command line',
    summary: 'Create todos and follow your agents from a terminal.',
    installers: [
      { platform: 'Windows', file: 'quellmoth-cli-x64.zip' },
      { platform: 'macOS', file: 'quellmoth-cli-macos.tar.gz' },
      { platform: 'Linux', file: 'quellmoth-cli-linux-x86_64.tar.gz' },
    ],
  },
  {
    id: 'edge',
    name: 'Edge runtime',
    summary: 'Runs agent tools on a server you keep, always on.',
    installers: [{ platform: 'Linux', file: 'quellmoth-edge-linux-x86_64.tar.gz' }],
  },
  {
    id: 'embed',
    name: 'Embeddable button',
    summary: 'A button for your own site that hands a visitor’s request to an agent.',
    installers: [{ platform: 'Web', file: 'quellmoth-embed.js' }],
  },
  {
    id: 'extension',
    name: 'Browser extension',
    summary: 'Lets agents work in the browser you already use, signed in as you.',
    installers: [{ platform: 'Chrome', file: 'quellmoth-extension.zip' }],
  },
  {
    id: 'ide',
    name: 'IDE integration',
    summary: 'Hand a todo to an agent without leaving your editor.',
    installers: [{ platform: 'VS Code', file: 'quellmoth-ide.vsix' }],
  },
];

export function installerUrl(i: Installer): string {
  return `${DOWNLOADS_BASE}/${i.file}`;
}

export function clientById(id: string): Client | undefined {
  return CLIENTS.find((c) => c.id === id);
}
