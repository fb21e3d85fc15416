import { input, t } from './procedure';

// A project's business: who it is and how it speaks.
export interface BusinessContextFields {
  name?: string;
  website?: string;
  description?: string;
  brandVoice?: string;
}
export interface BusinessContext {
  id?: string;
  projectId: string;
  name: string;
  website?: string | null;
  description?: string | null;
  brandVoice?: string | null;
  updatedAt?: number;
}
// A project's business context as the brand workspace edits it.
export interface VoiceSource {
  id: string;
  url: string;
  collectedAt: number;
}

export const businessContextRouter = t.router({
  get: t.procedure.input(input<{ projectId: string }>()).query(() => null as BusinessContext | null),
  create: t.procedure
    .input(input<{ projectId: string; name: string; website?: string; description?: string; brandVoice?: string }>())
    .mutation(() => ({}) as BusinessContext),
  update: t.procedure
    .input(input<{ projectId: string; updates: BusinessContextFields }>())
    .mutation(() => ({}) as BusinessContext),
  delete: t.procedure.input(input<{ projectId: string }>()).mutation(() => ({ ok: true })),
  voiceSources: t.procedure.input(input<{ projectId: string }>()).query(() => [] as VoiceSource[]),
  collectVoiceSource: t.procedure.input(input<{ projectId: string; url: string }>()).mutation(() => ({}) as VoiceSource),
  removeVoiceSource: t.procedure.input(input<{ projectId: string; sourceId: string }>()).mutation(() => ({ ok: true })),
  refineBrandVoice: t.procedure.input(input<{ projectId: string; instructions: string }>()).mutation(() => ({}) as BusinessContext),
  restartSetup: t.procedure.input(input<{ projectId: string }>()).mutation(() => ({ ok: true })),
});
