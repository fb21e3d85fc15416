import { useEffect, useMemo } from 'react';
import { bytesToBase64 } from '../../../lib/base64';

// The address an image is drawn from. An SVG gets a data: address: drawn as an image none of its
// scripts run, and should the user open the image by itself it has no origin of ours (an object
// URL would open as a document of this page's origin).
export function useImageUrl(data: Uint8Array | null | undefined, type: string): string | null {
  const url = useMemo(() => {
    if (!data) return null;
    if (type === 'image/svg+xml') return `data:image/svg+xml;base64,${bytesToBase64(data)}`;
    return URL.createObjectURL(new Blob([data as BlobPart], { type }));
  }, [data, type]);
  useEffect(() => () => void (url?.startsWith('blob:') && URL.revokeObjectURL(url)), [url]);
  return url;
}
