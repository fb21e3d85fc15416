import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import './styles.css';
import { nativeIpc } from './desktop/native-contract';
import { isDesktop } from './desktop/setting';
import { desktopApi } from './desktop/desktopApi';
import { API_BASE_ENV_VAR, setApiBase } from './api/settings';
import { captureAuthNext } from './start/authNext';
import { createLogger } from './lib/logger';

const log = createLogger('app');

async function boot(): Promise<void> {
  if (isDesktop()) {
    // WebKitGTK draws some effects poorly; the style sheet tones them down for it.
    if (nativeIpc()?.os.platform === 'linux') document.documentElement.classList.add('no-sweep', 'linux-webkit');
    const base = await desktopApi.getEnvVar(API_BASE_ENV_VAR);
    if (base && !setApiBase(base)) log.error(`${API_BASE_ENV_VAR} is not an http(s) address; using the built-in one`);
  }
  captureAuthNext();
  const { App } = await import('./App');
  const root = document.getElementById('root');
  if (root) {
    createRoot(root).render(
      <StrictMode>
        <App />
      </StrictMode>,
    );
  }
}

void boot();
