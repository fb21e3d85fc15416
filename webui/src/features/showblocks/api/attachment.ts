import { queryOptions, useQuery } from '@tanstack/react-query';
import { getAttachment } from '../../../lib/api/rest';
import { settings } from '../../../lib/api/settings';

export const attachmentQuery = (id: string) => queryOptions({ queryKey: ['attachment', id], queryFn: () => getAttachment(id), staleTime: Infinity });
export const useAttachment = (id: string | null) => useQuery({ ...attachmentQuery(id ?? ''), enabled: !!id });

// The raw file's address, for links outside the desktop application.
export const rawAttachmentUrl = (id: string) => `${settings().BASE_URL_HTTP}/cookie/v1/resources/attachments/${encodeURIComponent(id)}`;
export const publicLink = (token: string) => `${settings().SITES_URL}/${token}`;
