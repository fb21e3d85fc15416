// The document around a snippet: theme, error panel, the `todo` object, the snippet itself, and
// the scripts that fetch its files and report its size. Order matters: the error panel's script
// comes before the snippet so that errors of its inline scripts are shown.
import { cardReadyScript, cardScript, channelScript, dialogScript, errorScript, fileScript, sizeScript, todoScript } from './frame/scripts';
import type { SnippetTheme } from './theme';

const STYLE = `*,*::before,*::after{box-sizing:border-box}
html,body{margin:0;padding:0;background:transparent;color:var(--foreground)}
body{font-family:system-ui,-apple-system,'Segoe UI',sans-serif}
#__qlm-error{margin:8px;padding:8px 12px;border:1px solid var(--destructive,#e5484d);border-radius:6px;color:var(--destructive,#e5484d);font:12px/1.4 ui-monospace,monospace;white-space:pre-wrap}
.__qlm-video{position:relative;display:inline-block}
.__qlm-play{position:absolute;left:50%;top:50%;width:56px;height:56px;margin:-28px 0 0 -28px;border:0;border-radius:50%;background:rgba(0,0,0,.6);color:#fff;font-size:20px;cursor:pointer}
.__qlm-play:focus-visible{outline:2px solid var(--ring,#6d8cff);outline-offset:2px}
.__qlm-busy{font-size:13px;cursor:progress}`;

// "</script" inside a script would end it early.
const inline = (code: string) => `<script>${code.replace(/<\/(script)/gi, '<\\/$1')}</script>`;
// A frame script called with its arguments.
const run = (script: string, ...args: string[]) => inline(`(${script})(${args.map((a) => JSON.stringify(a)).join(',')});`);

export interface HarnessInput {
  html: string;
  theme: SnippetTheme;
  card: boolean;
  key: string;
  // The snippet's title, which its dialogs name.
  label: string;
}

export function buildHarness({ html, theme, card, key, label }: HarnessInput): string {
  return [
    '<!DOCTYPE html>',
    '<html style="' + theme.css.replace(/"/g, '&quot;') + '"><head>',
    '<meta charset="utf-8">',
    '<meta name="viewport" content="width=device-width, initial-scale=1">',
    `<meta name="color-scheme" content="${theme.dark ? 'dark' : 'light'}">`,
    `<style>${STYLE}</style>`,
    '</head><body>',
    '<div id="__qlm-error" role="alert" hidden></div>',
    run(channelScript, key),
    run(errorScript),
    run(dialogScript, label),
    run(todoScript),
    card ? run(cardScript) : '',
    html,
    card ? run(cardReadyScript) : '',
    run(fileScript),
    run(sizeScript),
    '</body></html>',
  ].join('\n');
}
