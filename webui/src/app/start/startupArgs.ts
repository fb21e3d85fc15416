// Reads the process arguments once per run and completes a sign-in they carry; listens for the
// sign-in links a second start of the application forwards. A link for another account than
// the signed-in one asks first (the sign-in steps do), so nothing follows from it, enrolment
// included, unless the user said yes.
import { createLogger } from '../../lib/logger';
import { errorText } from '../../lib/errors';
import { getCliArgs, getCurrentWorkingDirectory } from '../../lib/desktop/process';
import { listen } from '../../lib/desktop/ipc';
import { parseCliArgs, useCliArgs, type CliArgs } from './cliArgs';
import { completeEmailLink, completeOneTimeToken, LINK_FAILED, showSignInError } from '../../entities/auth';

const log = createLogger('startup');
let running: Promise<CliArgs> | null = null;
let processed = false;

// Whether the arguments have been dealt with: a screen that waits for them need not wait at all.
export const startupArgsProcessed = (): boolean => processed;

export function processStartupArgs(): Promise<CliArgs> {
  if (running) {
    log.info('Startup args already processed, skipping');
    return running;
  }
  running = (async () => {
    let args: CliArgs = {};
    try {
      // Both questions go to the native side at once: the sign-in screen waits for the answers.
      const folder = getCurrentWorkingDirectory();
      folder.catch(() => undefined); // awaited below only when the arguments name no folder
      const argv = await getCliArgs();
      args = parseCliArgs(argv.slice(1));
      if (args.pwd === undefined) {
        const cwd = await folder;
        if (cwd) args.pwd = cwd;
      }
      useCliArgs.getState().setArgs(args);
      if (args.token) await completeOneTimeToken(args.token, args.magicLinkUrl ? 'magic link' : 'startup deep link');
      else if (args.verifyEmail && args.verifyOtp) await completeEmailLink(args.verifyEmail, args.verifyOtp, 'startup verify link');
    } catch (e) {
      log.error('❌ Error processing startup arguments:', errorText(e));
      if (args.token || (args.verifyEmail && args.verifyOtp)) showSignInError(LINK_FAILED);
    }
    if (!useCliArgs.getState().processed) useCliArgs.getState().setArgs(args);
    processed = true;
    return args;
  })();
  return running;
}

export async function handleRuntimeLinks(urls: unknown): Promise<void> {
  const list = Array.isArray(urls) ? urls.map(String) : [];
  const link = list.find((u) => u.startsWith('quellmoth://auth/login?') || u.startsWith('quellmoth://auth/verify?'));
  if (!link) return;
  try {
    const url = new URL(link);
    const q = url.searchParams;
    if (url.host === 'auth' && url.pathname === '/verify') {
      const email = q.get('email');
      const code = q.get('code');
      if (!email || !code) {
        log.warn('⚠️ Runtime deep link missing email or code');
        return;
      }
      await completeEmailLink(email, code, 'runtime verify link');
      showSignInError(null);
    } else {
      const token = q.get('token');
      if (!token) {
        log.warn('⚠️ Runtime deep link missing token');
        return;
      }
      await completeOneTimeToken(token, 'runtime deep link');
      showSignInError(null);
    }
  } catch (e) {
    log.error('❌ Failed to handle runtime deep link:', e instanceof TypeError ? 'invalid link' : errorText(e));
    showSignInError(LINK_FAILED);
  }
}

export async function listenForDeepLinks(): Promise<() => void> {
  try {
    return await listen('deep-link://new-url', (e) => void handleRuntimeLinks(e.payload));
  } catch (e) {
    log.warn('⚠️ Failed to register deep-link listener:', errorText(e));
    return () => undefined;
  }
}
