// The page's theme as a snippet sees it: the variable names snippets are written against, with
// the values of this application's own theme variables.
const VARIABLES: readonly [string, string][] = [
  ['background', '--bg'],
  ['foreground', '--fg'],
  ['card', '--panel'],
  ['card-foreground', '--fg'],
  ['popover', '--panel'],
  ['popover-foreground', '--fg'],
  ['primary', '--accent'],
  ['primary-foreground', '--on-accent'],
  ['secondary', '--panel'],
  ['secondary-foreground', '--fg'],
  ['muted', '--panel'],
  ['muted-foreground', '--muted'],
  ['accent', '--accent'],
  ['accent-foreground', '--on-accent'],
  ['destructive', '--danger'],
  ['border', '--border'],
  ['input', '--border'],
  ['ring', '--accent'],
  ['radius', '--radius-md'],
  ['font-default', 'font-family'],
];

export interface SnippetTheme {
  dark: boolean;
  css: string;
}

export function readTheme(root: HTMLElement = document.documentElement): SnippetTheme {
  const style = getComputedStyle(root);
  const dark = !root.classList.contains('light');
  const parts = [`color-scheme:${dark ? 'dark' : 'light'}`];
  for (const [name, source] of VARIABLES) {
    const value = style.getPropertyValue(source).trim();
    // A value that could close the declaration or the style block is left out.
    if (value && !/[;{}<>]/.test(value)) parts.push(`--${name}:${value}`);
  }
  return { dark, css: `${parts.join(';')};` };
}
