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

export type ErrorKind = 'warning' | 'info' | 'error';

export interface ErrorClass {
  title: string;
  message: string;
  kind: ErrorKind;
  // The screen a way out leads to, with its button's label.
  action: { label: string; to: string } | null;
  // Names the icon shown with the kind.
  icon: 'alert-triangle' | 'info' | 'alert-circle';
}

const ICONS: Record<ErrorKind, ErrorClass['icon']> = { warning: 'alert-triangle', info: 'info', error: 'alert-circle' };

const classOf = (title: string, message: string, kind: ErrorKind, action: ErrorClass['action'] = null): ErrorClass => ({ title, message, kind, action, icon: ICONS[kind] });

// How an error message is shown on a screen's error box: the first condition it meets decides.
export function classifyError(message: string): ErrorClass {
  if (/usage limit reached/i.test(message)) {
    const title = message.includes('Weekly') ? 'Weekly Usage Limit Reached' : 'Session Usage Limit Reached';
    return classOf(title, message, 'warning', { label: 'Add Credits', to: '/billing' });
  }
  if (message.includes('Insufficient balance') || message.includes('Please add funds')) {
    return classOf('Insufficient Balance', 'Please add funds to your account to continue using AI features.', 'warning', { label: 'Add Funds', to: '/billing' });
  }
  if (message.includes('Access denied') && message.includes('todoId')) {
    return classOf(
      'TODO chat not found',
      'This TODO chat is not available to you. If someone shared this link with you, please ask them to check the sharing settings of their project.',
      'info',
    );
  }
  if (message.includes('Access denied') || message.includes('permission')) {
    return classOf('Access Denied', "You don't have permission to access this resource. Please check with the project owner.", 'warning');
  }
  return classOf('Something went wrong', message, 'error');
}
