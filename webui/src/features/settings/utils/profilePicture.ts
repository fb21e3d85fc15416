// What a profile picture may be: a JPEG, PNG, GIF or WebP image of at most 2 MB.
export const PICTURE_TYPES = ['image/jpeg', 'image/png', 'image/gif', 'image/webp'] as const;
export const PICTURE_MAX_BYTES = 2 * 1024 * 1024;

export function pictureRefusal(file: Pick<File, 'type' | 'size'>): { title: string; text: string } | null {
  if (!(PICTURE_TYPES as readonly string[]).includes(file.type)) {
    return { title: 'Invalid file type', text: 'Only JPEG, PNG, GIF, and WebP images are allowed' };
  }
  if (file.size > PICTURE_MAX_BYTES) return { title: 'File too large', text: 'Maximum size is 2MB' };
  return null;
}
