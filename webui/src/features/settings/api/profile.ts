// The profile's two writes: the name, and a picture uploaded as an attachment whose id becomes
// the user's image. Both go through the auth client's update-user endpoint.
import { authClient, currentUser, setUserRecord } from '../../../entities/auth';
import { registerAttachment } from '../../../lib/api/rest';

async function updateUser(fields: { name?: string; image?: string }): Promise<void> {
  const res = await authClient().updateUser(fields);
  if (res.error) throw new Error(res.error.message || 'Update failed');
  const user = currentUser();
  if (user) setUserRecord({ user: { ...user, ...fields } });
}

export const updateName = (name: string) => updateUser({ name });

export async function updatePicture(file: File): Promise<void> {
  const registered = (await registerAttachment(file, { originalName: file.name, mimeType: file.type, isPublic: true })) as { attachmentId?: unknown };
  if (typeof registered?.attachmentId !== 'string' || !registered.attachmentId) throw new Error('The upload returned no attachment');
  await updateUser({ image: registered.attachmentId });
}
