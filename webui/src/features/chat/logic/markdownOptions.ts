// How an agent's markdown is read, the same on the page and in the parsing worker: GitHub's
// flavour, raw HTML dropped, the result sanitized with GitHub's schema plus phone links (the
// link opener takes them).
import remarkGfm from 'remark-gfm';
import rehypeSanitize, { defaultSchema } from 'rehype-sanitize';
import type { PluggableList } from 'unified';

export const REMARK: PluggableList = [remarkGfm];
const SCHEMA = { ...defaultSchema, protocols: { ...defaultSchema.protocols, href: [...(defaultSchema.protocols?.href ?? []), 'tel'] } };
export const REHYPE: PluggableList = [[rehypeSanitize, SCHEMA]];
