/// <reference types="vite/client" />

interface ImportMetaEnv {
  readonly VITE_QUELLMOTH_API_URL?: string;
  readonly VITE_QUELLMOTH_SITES_URL?: string;
  readonly VITE_QUELLMOTH_PUBLISHABLE_KEY?: string;
  readonly VITE_QUELLMOTH_EXTENSION_ID?: string;
  readonly VITE_QUELLMOTH_GOOGLE_CLIENT_ID?: string;
  readonly VITE_QUELLMOTH_DOWNLOADS_URL?: string;
  readonly VITE_QUELLMOTH_SONIOX_URL?: string;
  readonly VITE_QUELLMOTH_DEEPGRAM_URL?: string;
}

// The application's version, from the build (tools/app-version.mjs).
declare const __APP_VERSION__: string;
