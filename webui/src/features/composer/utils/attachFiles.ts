// The way every file gets into a composer: converted where the file-type table says so, made into
// a local record, uploaded (all of a batch at once, each raced against its time-out) and added to
// the composer's list in its uploaded form.
import { createLogger } from '../../../lib/logger';
import { errorText } from '../../../lib/errors';
import { showError } from '../../../components/ui/toast';
import { useAttachmentStore } from '../stores/attachmentStore';
import type { Attachment } from '../types';
import { conversionFor, typeForName } from './fileTypes';
import { UPLOAD_TIMEOUT_MS } from './limits';

const log = createLogger('attachments');

export interface UploadAnswer {
  attachmentId: string;
  uri: string;
  fileSize?: number | null;
  createdAt?: number | null;
  isPublic?: boolean;
}

export type UploadFn = (record: Attachment, todoId?: string | null) => Promise<UploadAnswer>;
export type HeicDecoder = (blob: Blob, quality: number) => Promise<Blob>;

const heic2anyDecoder: HeicDecoder = async (blob, quality) => {
  const { default: heic2any } = await import('heic2any');
  const out = await heic2any({ blob, toType: 'image/jpeg', quality });
  return Array.isArray(out) ? out[0]! : out;
};

// A file as the upload sends it: a HEIC or HEIF photo becomes a JPEG named "….jpg"; when that
// fails the file goes as it is.
export async function convertFile(file: File, decode: HeicDecoder = heic2anyDecoder): Promise<File> {
  const conversion = conversionFor(file.name);
  if (!conversion) return file;
  try {
    const out = await decode(file, conversion.quality);
    const dot = file.name.lastIndexOf('.');
    const name = `${dot > 0 ? file.name.slice(0, dot) : file.name}.${conversion.extension}`;
    return new File([out], name, { type: conversion.to });
  } catch (e) {
    log.error(`HEIC conversion of ${file.name} failed:`, e);
    return file;
  }
}

const randomPart = () => Array.from({ length: 7 }, () => Math.floor(Math.random() * 36).toString(36)).join('');

export async function localRecord(file: File): Promise<Attachment> {
  const now = Date.now();
  const id = `temp-${now}-${randomPart()}`;
  const data = new Uint8Array(await file.arrayBuffer());
  return {
    id,
    uri: `quellmoth:temp/${id}`,
    originalName: file.name,
    mimeType: file.type || typeForName(file.name),
    data,
    fileSize: data.byteLength,
    createdAt: now,
    modifiedAt: now,
    status: 'NONE',
  };
}

function withTimeout<T>(p: Promise<T>, ms: number): Promise<T> {
  let timer: ReturnType<typeof setTimeout>;
  const timeout = new Promise<never>((_, reject) => {
    timer = setTimeout(() => reject(new Error(`Upload timed out after ${ms / 1000}s`)), ms);
  });
  return Promise.race([p, timeout]).finally(() => clearTimeout(timer));
}

// Files of a composer whose upload has not settled, so a second batch is counted against the
// limit together with the first.
const pending = new Map<string, number>();
export const pendingFiles = (key: string) => pending.get(key) ?? 0;
function settle(key: string, n: number) {
  const left = pendingFiles(key) - n;
  if (left > 0) pending.set(key, left);
  else pending.delete(key);
}

export interface AttachOptions {
  decode?: HeicDecoder;
}

export async function attachFiles(files: readonly File[], key: string, upload: UploadFn, todoId?: string | null, opts: AttachOptions = {}): Promise<Attachment[]> {
  if (files.length === 0) return [];
  const store = useAttachmentStore.getState();
  store.increment(key);
  pending.set(key, pendingFiles(key) + files.length);
  let settled = 0;
  let records: Attachment[] = [];
  try {
    records = await Promise.all(files.map(async (f) => localRecord(await convertFile(f, opts.decode))));
    await Promise.allSettled(
      records.map(async (record) => {
        try {
          const answer = await withTimeout(upload(record, todoId), UPLOAD_TIMEOUT_MS);
          if (useAttachmentStore.getState().disposed.has(key)) return;
          useAttachmentStore.getState().add(key, {
            ...record,
            id: answer.attachmentId,
            uri: answer.uri,
            fileSize: answer.fileSize ?? record.fileSize,
            createdAt: answer.createdAt ?? record.createdAt,
            isPublic: answer.isPublic,
          });
        } catch (e) {
          log.error(`Upload of ${record.originalName} failed:`, e);
          showError('Upload failed', `"${record.originalName}": ${errorText(e)}`);
        } finally {
          settled++;
          settle(key, 1);
        }
      }),
    );
  } finally {
    settle(key, files.length - settled);
    if (!useAttachmentStore.getState().disposed.has(key)) useAttachmentStore.getState().decrement(key);
  }
  return records;
}
