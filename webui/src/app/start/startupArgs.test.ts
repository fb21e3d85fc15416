import { beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeNative } from '../../testing/fakeNative';

const signIn = vi.hoisted(() => ({
  completeOneTimeToken: vi.fn(async () => undefined),
  completeEmailLink: vi.fn(async () => undefined),
  showSignInError: vi.fn(),
  LINK_FAILED: 'link failed',
}));
vi.mock('../../entities/auth', () => signIn);

function installArgs(argv: string[], cwd = '/home/u') {
  installFakeNative({ get_cli_args: () => argv, get_current_working_directory: () => cwd });
}

async function fresh() {
  vi.resetModules();
  return import('./startupArgs');
}

beforeEach(() => {
  signIn.completeOneTimeToken.mockClear();
  signIn.completeEmailLink.mockClear();
  signIn.showSignInError.mockClear();
});

describe('start-up arguments', () => {
  it('run once per page and complete a login link', async () => {
    installArgs(['/usr/bin/quellmoth', '-w', 'proj', 'quellmoth://auth/login?token=t%201']);
    const { processStartupArgs, startupArgsProcessed } = await fresh();
    const running = processStartupArgs();
    expect(startupArgsProcessed()).toBe(false);
    const args = await running;
    expect(startupArgsProcessed()).toBe(true);
    expect(args).toMatchObject({ workspacePath: 'proj', pwd: '/home/u', token: 't 1' });
    expect(await processStartupArgs()).toBe(args);
    expect(signIn.completeOneTimeToken).toHaveBeenCalledTimes(1);
    expect(signIn.completeOneTimeToken).toHaveBeenCalledWith('t 1', 'startup deep link');
  });

  it('complete an e-mail code link, and a failing sign-in leaves the application to proceed', async () => {
    installArgs(['/q', '--pwd', '/w', 'quellmoth://auth/verify?email=a%40b.co&code=123456']);
    signIn.completeEmailLink.mockRejectedValueOnce(new Error('Invalid OTP'));
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const { processStartupArgs } = await fresh();
    const { useCliArgs } = await import('./cliArgs');
    expect(await processStartupArgs()).toMatchObject({ pwd: '/w', verifyEmail: 'a@b.co', verifyOtp: '123456' });
    expect(signIn.completeEmailLink).toHaveBeenCalledWith('a@b.co', '123456', 'startup verify link');
    expect(useCliArgs.getState().processed).toBe(true);
    // ...and the sign-in dialog says why the link did not sign the user in.
    expect(signIn.showSignInError).toHaveBeenCalledWith('link failed');
  });

  it.each([
    [['https://x/', 'quellmoth://auth/verify?email=a%40b.co&code=654321'], 'email'],
    [['quellmoth://auth/login?token=abc'], 'token'],
    [['quellmoth://auth/verify?email=a%40b.co'], null],
    [['quellmoth://auth/login?x=1'], null],
    [['quellmoth://other'], null],
  ])('a forwarded link list %j signs in with %s', async (urls, kind) => {
    const { handleRuntimeLinks } = await fresh();
    await handleRuntimeLinks(urls);
    expect(signIn.completeEmailLink).toHaveBeenCalledTimes(kind === 'email' ? 1 : 0);
    expect(signIn.completeOneTimeToken).toHaveBeenCalledTimes(kind === 'token' ? 1 : 0);
  });
});
