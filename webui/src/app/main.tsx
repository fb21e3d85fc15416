import '../config/theme.css';
import './styles.css';
import { isDesktop, isMobileShell } from '../lib/desktop/setting';
import { nativeOs } from '../lib/desktop/ipc';
import { getEnvVar } from '../lib/desktop/process';
import { API_BASE_ENV_VAR, setApiBase } from '../lib/api/settings';
import { captureAuthNext } from './start/authNext';
import { installWindowOpen } from './start/windowOpen';
import { createLogger } from '../lib/logger';
import { startSessionRead } from '../entities/auth';
import { outsideSignInGate } from './routes/outsideGate';
import { processStartupArgs } from './start/startupArgs';
import { PRESIGN_SHOWN, takeOverPresign } from '../lib/presign';

const log = createLogger('app');

// The desktop window opens the start document by its file name; the routes know it as "/".
function startAtRoot(): void {
  if (/^\/(index|_shell)\.html$/.test(window.location.pathname)) {
    window.history.replaceState(window.history.state, '', `/${window.location.search}${window.location.hash}`);
  }
}

async function boot(): Promise<void> {
  if (isDesktop()) {
    // WebKitGTK draws some effects poorly; the style sheet tones them down for it.
    if (nativeOs()?.platform === 'linux') document.documentElement.classList.add('no-sweep', 'linux-webkit');
    const base = await getEnvVar(API_BASE_ENV_VAR);
    if (base && !setApiBase(base)) log.error(`${API_BASE_ENV_VAR} is not an http(s) address; using the built-in one`);
    installWindowOpen();
  }
  startAtRoot();
  captureAuthNext();
  // The answer is there by the time the sign-in gate draws, instead of being asked for then.
  if (!outsideSignInGate(window.location.pathname)) {
    startSessionRead();
    // The sign-in screen waits for the process arguments (a sign-in link may be among them):
    // asked now, they are in before the screens' code is.
    if (isDesktop() || isMobileShell()) void processStartupArgs();
  }
  // React comes with the screens' chunks: the start document's own script stays small, so the
  // questions above go out before the larger code is evaluated. Where the start document shows
  // the newcomer's sign-in screen, only what that screen needs comes first.
  const start = document.documentElement.hasAttribute(PRESIGN_SHOWN)
    ? import('./start/SignInStart').then((m) => m.mountSignInStart)
    : import('./App').then((m) => m.mountApp);
  const mount = await start.catch((e: unknown) => {
    // No application to take over the start document's sign-in screen: it must not stay, dead.
    takeOverPresign();
    throw e;
  });
  const root = document.getElementById('root');
  if (root) mount(root);
}

void boot();
