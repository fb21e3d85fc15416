// The text of a thrown value, as a user may read it: an Error's message, a string as it is, an
// object's message, anything else as JSON or its string form. A backend's input refusal arrives
// as its list of issues serialised into the message; the user reads the issues' own texts.
export function errorText(e: unknown): string {
  if (e instanceof Error) return unwrapEnvelope(e.message);
  if (typeof e === 'string') return unwrapEnvelope(e);
  if (e && typeof e === 'object' && 'message' in e && typeof e.message === 'string') return unwrapEnvelope(e.message);
  try {
    return JSON.stringify(e) ?? String(e);
  } catch {
    return String(e);
  }
}

const messageOf = (v: unknown): string | null =>
  v && typeof v === 'object' && 'message' in v && typeof v.message === 'string' && v.message.trim() ? v.message.trim() : null;

// A message that is itself JSON: an issue list ([{message, path, ...}, ...]) or an error object
// ({message}). Anything else is kept as it came.
function unwrapEnvelope(message: string): string {
  const text = message.trim();
  if (!(text.startsWith('[') || text.startsWith('{'))) return message;
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return message;
  }
  if (Array.isArray(parsed)) {
    const texts = parsed.map(messageOf);
    if (texts.length > 0 && texts.every((t) => t !== null)) return [...new Set(texts)].join('; ');
    return message;
  }
  return messageOf(parsed) ?? message;
}
