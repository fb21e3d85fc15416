// The desktop clipboard's image as a PNG: its size and RGBA pixels from the platform, drawn into
// a canvas of that size and encoded. Null when the clipboard holds no image.
import { invoke } from '../../../lib/desktop/ipc';
import { fromBase64 } from './base64';

export type PngEncoder = (pixels: Uint8ClampedArray<ArrayBuffer>, width: number, height: number) => Promise<Blob>;

const canvasPng: PngEncoder = (pixels, width, height) => {
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  const g = canvas.getContext('2d');
  if (!g) return Promise.reject(new Error('no 2d canvas'));
  g.putImageData(new ImageData(pixels, width, height), 0, 0);
  return new Promise((resolve, reject) => canvas.toBlob((b) => (b ? resolve(b) : reject(new Error('PNG encoding failed'))), 'image/png'));
};

export async function clipboardImagePng(encode: PngEncoder = canvasPng): Promise<Blob> {
  const rid = await invoke('plugin:clipboard-manager|read_image');
  try {
    const { width, height } = await invoke('plugin:image|size', { rid });
    const rgba = await invoke('plugin:image|rgba', { rid });
    return await encode(new Uint8ClampedArray(fromBase64(rgba).buffer), width, height);
  } finally {
    void invoke('plugin:resources|close', { rid }).catch(() => undefined);
  }
}
