// The cloud recognisers by provider, and where their sockets are: the vendors' own, unless the
// build names others (the tests' builds name the stand-in's, so no test reaches a vendor).
import { connectDeepgram, DEEPGRAM_URL } from './deepgram';
import { connectSoniox, SONIOX_URL } from './soniox';
import type { CloudRecognizer, CloudSttEvents, CloudSttOptions } from './types';

export type CloudProvider = 'soniox' | 'deepgram';

export const CLOUD_STT_NAMES: Record<CloudProvider, string> = { soniox: 'Soniox', deepgram: 'Deepgram' };

export function cloudSttUrl(provider: CloudProvider): string {
  if (provider === 'soniox') return import.meta.env.VITE_QUELLMOTH_SONIOX_URL || SONIOX_URL;
  return import.meta.env.VITE_QUELLMOTH_DEEPGRAM_URL || DEEPGRAM_URL;
}

export function connectCloudStt(provider: CloudProvider, opts: CloudSttOptions, events: CloudSttEvents): CloudRecognizer {
  return provider === 'soniox' ? connectSoniox(opts, events) : connectDeepgram(opts, events);
}
