// What a message may carry. Checked when files are added (before any is read) and again when a
// message is sent.
export const MAX_MESSAGE_CHARS = 100_000;
export const MAX_ATTACHMENTS = 10;
export const MAX_ATTACHMENT_BYTES = 52_428_800;
export const UPLOAD_TIMEOUT_MS = 15_000;
export const PASTE_TEXT_MAX_CHARS = 5_000;

export const TOO_MANY = `Too many attachments (max ${MAX_ATTACHMENTS})`;
export const TOO_LARGE = 'Attachment too large (max 50MB)';
export const EMPTY_MESSAGE = 'Please enter a message or attach a file';
export const tooLong = () => `Message too long (max ${MAX_MESSAGE_CHARS.toLocaleString()} characters)`;

// Files about to be added beside `held` attachments (uploaded or uploading): the first refusal,
// or null. Only sizes are looked at, so nothing has been read yet.
export function additionError(held: number, sizes: readonly number[]): string | null {
  if (held + sizes.length > MAX_ATTACHMENTS) return TOO_MANY;
  if (sizes.some((n) => n > MAX_ATTACHMENT_BYTES)) return TOO_LARGE;
  return null;
}

// The checks before a message goes out: the first that fails, or null.
export function messageError(text: string, attachments: readonly { fileSize: number }[]): string | null {
  const trimmed = text.trim();
  if (!trimmed && attachments.length === 0) return EMPTY_MESSAGE;
  if (trimmed.length > MAX_MESSAGE_CHARS) return tooLong();
  if (attachments.length > MAX_ATTACHMENTS) return TOO_MANY;
  if (attachments.some((a) => a.fileSize > MAX_ATTACHMENT_BYTES)) return TOO_LARGE;
  return null;
}
