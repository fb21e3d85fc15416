// The file-type table the composer relies on: a type by extension, the categories recognised by a
// MIME prefix (image, audio, video), and the conversions some extensions need before upload.
export type FileCategory = 'image' | 'audio' | 'video' | 'document' | 'code' | 'archive' | 'data';

interface FileType {
  mime: string;
  category: FileCategory;
  convert?: { to: string; extension: string; quality: number };
}

const PREFIXED: Partial<Record<FileCategory, string>> = { image: 'image/', audio: 'audio/', video: 'video/' };

const heic = { to: 'image/jpeg', extension: 'jpg', quality: 0.9 };

export const FILE_TYPES: Record<string, FileType> = {
  png: { mime: 'image/png', category: 'image' },
  jpg: { mime: 'image/jpeg', category: 'image' },
  jpeg: { mime: 'image/jpeg', category: 'image' },
  gif: { mime: 'image/gif', category: 'image' },
  webp: { mime: 'image/webp', category: 'image' },
  svg: { mime: 'image/svg+xml', category: 'image' },
  bmp: { mime: 'image/bmp', category: 'image' },
  heic: { mime: 'image/heic', category: 'image', convert: heic },
  heif: { mime: 'image/heif', category: 'image', convert: heic },
  mp3: { mime: 'audio/mpeg', category: 'audio' },
  wav: { mime: 'audio/wav', category: 'audio' },
  m4a: { mime: 'audio/mp4', category: 'audio' },
  ogg: { mime: 'audio/ogg', category: 'audio' },
  mp4: { mime: 'video/mp4', category: 'video' },
  mov: { mime: 'video/quicktime', category: 'video' },
  webm: { mime: 'video/webm', category: 'video' },
  pdf: { mime: 'application/pdf', category: 'document' },
  txt: { mime: 'text/plain', category: 'document' },
  md: { mime: 'text/markdown', category: 'document' },
  doc: { mime: 'application/msword', category: 'document' },
  docx: { mime: 'application/vnd.openxmlformats-officedocument.wordprocessingml.document', category: 'document' },
  xlsx: { mime: 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet', category: 'data' },
  pptx: { mime: 'application/vnd.openxmlformats-officedocument.presentationml.presentation', category: 'document' },
  csv: { mime: 'text/csv', category: 'data' },
  json: { mime: 'application/json', category: 'data' },
  xml: { mime: 'application/xml', category: 'data' },
  yaml: { mime: 'application/yaml', category: 'data' },
  yml: { mime: 'application/yaml', category: 'data' },
  html: { mime: 'text/html', category: 'code' },
  css: { mime: 'text/css', category: 'code' },
  js: { mime: 'text/javascript', category: 'code' },
  ts: { mime: 'text/typescript', category: 'code' },
  tsx: { mime: 'text/typescript', category: 'code' },
  py: { mime: 'text/x-python', category: 'code' },
  sh: { mime: 'application/x-sh', category: 'code' },
  c: { mime: 'text/x-c', category: 'code' },
  cpp: { mime: 'text/x-c++', category: 'code' },
  h: { mime: 'text/x-c', category: 'code' },
  go: { mime: 'text/x-go', category: 'code' },
  rs: { mime: 'text/x-rust', category: 'code' },
  zip: { mime: 'application/zip', category: 'archive' },
  gz: { mime: 'application/gzip', category: 'archive' },
  tar: { mime: 'application/x-tar', category: 'archive' },
};

export function extensionOf(name: string): string {
  const dot = name.lastIndexOf('.');
  return dot > 0 ? name.slice(dot + 1).toLowerCase() : '';
}

export const typeForName = (name: string): string => FILE_TYPES[extensionOf(name)]?.mime ?? 'application/octet-stream';
export const conversionFor = (name: string) => FILE_TYPES[extensionOf(name)]?.convert ?? null;

// The picker's accept list: "image/*" and the like for the prefixed categories, then every other
// extension.
export function acceptList(): string {
  const prefixes = Object.values(PREFIXED).map((p) => `${p}*`);
  const others = Object.entries(FILE_TYPES)
    .filter(([, t]) => !PREFIXED[t.category])
    .map(([ext]) => `.${ext}`);
  return [...prefixes, ...others].join(',');
}
