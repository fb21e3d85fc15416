// The user's picture as an image address: a web address as it is, an uploaded attachment read
// through the authenticated client (the desktop application has no cookie for a plain <img>)
// and shown from a blob address that lives as long as the view that shows it.
import { queryOptions, useQuery } from '@tanstack/react-query';
import { useEffect, useState } from 'react';
import { getAttachment } from '../../../lib/api/rest';

const WEB_ADDRESS = /^https?:\/\//i;

export const pictureQuery = (attachmentId: string) =>
  queryOptions({
    queryKey: ['profile-picture', attachmentId],
    queryFn: async () => {
      const a = await getAttachment(attachmentId);
      if (!a.mimeType.startsWith('image/')) throw new Error('The picture is not an image');
      return new Blob([a.data as BlobPart], { type: a.mimeType });
    },
    staleTime: Infinity,
    retry: false,
  });

export function usePictureUrl(image: string | null | undefined): string | null {
  const direct = image && WEB_ADDRESS.test(image) ? image : null;
  const attachmentId = image && !direct ? image : null;
  const blob = useQuery({ ...pictureQuery(attachmentId ?? ''), enabled: !!attachmentId });
  const [url, setUrl] = useState<string | null>(null);
  const data = attachmentId ? blob.data : undefined;
  useEffect(() => {
    if (!data) return setUrl(null);
    const u = URL.createObjectURL(data);
    setUrl(u);
    return () => URL.revokeObjectURL(u);
  }, [data]);
  return direct ?? url;
}
