// What the user pastes back into a running sign-in, turned into what the machine is given.

const isLocal = (u: URL) => u.hostname === 'localhost' || u.hostname === '127.0.0.1';

function parse(text: string | null): URL | null {
  if (!text) return null;
  try {
    return new URL(text);
  } catch {
    return null;
  }
}

// The address of the tool's local callback for a pasted redirect link (its query, when it has a
// "code") or a pasted code (over 10 characters, no white space); null for anything else. The path
// is the pasted link's when it points to this machine, else that of the sign-in link's
// "redirect_uri" when that does, else "/".
export function callbackUrl(pasted: string, signInLink: string | null, port: number): string | null {
  if (!Number.isInteger(port) || port <= 0 || port > 65535) return null;
  const text = pasted.trim();
  const link = parse(text);
  let query: string;
  if (link && link.searchParams.has('code')) query = link.search.slice(1);
  else if (text.length > 10 && !/\s/.test(text)) query = `code=${encodeURIComponent(text)}`;
  else return null;
  const redirect = parse(parse(signInLink)?.searchParams.get('redirect_uri') ?? null);
  const path = link && isLocal(link) ? link.pathname : redirect && isLocal(redirect) ? redirect.pathname : '/';
  return `http://localhost:${port}${path}?${query}`;
}

// A code the tool reads on its input: non-empty, without white space.
export const pastedCode = (pasted: string): string | null => {
  const text = pasted.trim();
  return text && !/\s/.test(text) ? text : null;
};
