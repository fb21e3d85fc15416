// Workspace files a snippet references are not reachable from its sandboxed frame: the
// references are parked in "data-lazy-*" attributes for the frame's file script, and the paths
// become the only ones the page will read for this snippet.
const ABSOLUTE = /^(https?:|data:|blob:|#|mailto:|tel:|javascript:|\/\/)/i;

const TARGETS: { selector: string; attr: string }[] = [
  { selector: 'img, audio, video, audio source, video source', attr: 'src' },
  { selector: 'video', attr: 'poster' },
  { selector: 'a[download]', attr: 'href' },
];

export interface PreparedSnippet {
  html: string;
  allowedPaths: ReadonlySet<string>;
}

// A path without its query and fragment: "img/a.png?v=2#x" is the file "img/a.png".
export const stripQuery = (path: string): string => path.replace(/[?#].*$/s, '');

export const isWorkspaceReference = (value: string): boolean => {
  const v = value.trim();
  return v !== '' && !ABSOLUTE.test(v);
};

export function prepareSnippet(html: string): PreparedSnippet {
  const template = document.createElement('template');
  template.innerHTML = html;
  const allowed = new Set<string>();
  for (const { selector, attr } of TARGETS) {
    for (const el of template.content.querySelectorAll(selector)) {
      const value = el.getAttribute(attr);
      if (value == null || !isWorkspaceReference(value)) continue;
      const trimmed = value.trim();
      el.setAttribute(`data-lazy-${attr}`, trimmed);
      if (attr === 'href') el.setAttribute('href', '#');
      else el.removeAttribute(attr);
      allowed.add(stripQuery(trimmed));
    }
  }
  return { html: allowed.size ? template.innerHTML : html, allowedPaths: allowed };
}

// A path the HTML referenced (after the query is dropped). Whether it may be read at all is
// the workspace check's to say.
export function isAllowedPath(allowed: ReadonlySet<string>, raw: unknown): raw is string {
  return typeof raw === 'string' && allowed.has(stripQuery(raw));
}
