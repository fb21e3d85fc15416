// The media type of a workspace file handed into a frame, by its extension.
const TYPES: Readonly<Record<string, string>> = {
  mp3: 'audio/mpeg',
  wav: 'audio/wav',
  ogg: 'audio/ogg',
  m4a: 'audio/mp4',
  aac: 'audio/aac',
  flac: 'audio/flac',
  png: 'image/png',
  jpg: 'image/jpeg',
  jpeg: 'image/jpeg',
  gif: 'image/gif',
  webp: 'image/webp',
  svg: 'image/svg+xml',
  mp4: 'video/mp4',
  webm: 'video/webm',
  mov: 'video/quicktime',
};

export function mimeOfPath(path: string): string {
  const dot = path.lastIndexOf('.');
  const ext = dot >= 0 ? path.slice(dot + 1).toLowerCase() : '';
  return TYPES[ext] ?? 'application/octet-stream';
}

// Types that a browser would run as a document in the page's own origin when opened.
export const isActiveDocumentType = (mime: string): boolean => /^(text\/html|application\/xhtml\+xml|image\/svg\+xml|text\/xml|application\/xml)\b/i.test(mime.trim());

// A file name made safe: runs of other characters than letters, digits, "_", "." and "-" become
// "-", cut to `max`; `fallback` when nothing is left.
export function safeFileName(name: string, max: number, fallback: string): string {
  const cleaned = name.replace(/[^A-Za-z0-9_.-]+/g, '-').slice(0, max);
  return cleaned || fallback;
}

export const lastPathPart = (path: string): string => path.split(/[\\/]/).filter(Boolean).pop() ?? '';
