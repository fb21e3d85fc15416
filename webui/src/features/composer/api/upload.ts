// The composer's upload: one record to "/resources/register", passing only the todo.
import { registerAttachment } from '../../../lib/api/rest';
import type { UploadAnswer, UploadFn } from '../utils/attachFiles';

export const uploadAttachment: UploadFn = async (record, todoId) => {
  const body = new Blob([(record.data ?? new Uint8Array()) as Uint8Array<ArrayBuffer>], { type: record.mimeType });
  const answer = (await registerAttachment(body, { originalName: record.originalName, mimeType: record.mimeType, todoId: todoId ?? undefined })) as Partial<UploadAnswer>;
  if (!answer || typeof answer.attachmentId !== 'string' || typeof answer.uri !== 'string') throw new Error('The upload gave no attachment');
  return answer as UploadAnswer;
};
