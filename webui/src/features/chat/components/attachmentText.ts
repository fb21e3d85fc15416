import { getAttachment } from '../../../lib/api/rest';

export async function attachmentText(id: string): Promise<string> {
  const a = await getAttachment(id);
  return new TextDecoder().decode(a.data);
}
