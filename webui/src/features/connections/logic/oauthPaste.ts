// The address the user pastes from the browser after approving an rclone remote's OAuth access:
// its code, or the refusal, for this attempt only.
export type PasteResult = { ok: true; code: string; state: string } | { ok: true; error: string; state: string } | { ok: false; message: string };

export function checkOauthPaste(text: string, attemptState: string): PasteResult {
  let url: URL;
  try {
    url = new URL(text.trim());
  } catch {
    return { ok: false, message: "Paste the full address from the browser's address bar." };
  }
  const q = url.searchParams;
  const state = q.get('state');
  const code = q.get('code');
  const error = q.get('error');
  if (!state || (!code && !error)) return { ok: false, message: 'That address has no sign-in code — copy it after approving access.' };
  if (state !== attemptState) return { ok: false, message: 'That address belongs to another sign-in attempt — copy the one from this connect.' };
  if (code) return { ok: true, code, state };
  return { ok: true, state, error: (q.get('error_description') || error || 'denied').slice(0, 500) };
}
