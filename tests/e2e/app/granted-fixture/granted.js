// Every plugin command the main window's capability grants, called once through the page
// global, with arguments a page would send (and, for the commands that take paths or names,
// hostile ones too). Each answer goes to the test as a report line "NAME ok VALUE" or
// "NAME err TEXT"; a command that has not answered after 60 s is reported as "NAME hang".
const report = (line) => fetch('/__test/report?' + encodeURIComponent(line));
const ipc = window.__QUELLMOTH_IPC__;
const HANG_MS = 60_000;

// plugin -> command -> arguments ({} when none are needed). The commands that would end the run,
// close or move the window, or open something on the desktop are left to their own tests and to
// the end of this one (process exit).
const calls = {
  app: { bundle_type: {}, identifier: {}, name: {}, register_listener: {}, remove_listener: {}, supports_multiple_windows: {}, version: {}, framework_version: {} },
  event: { emit: { event: 'granted-test' }, emit_to: { event: 'granted-test', target: { kind: 'Any' } }, listen: { event: 'granted-test' }, unlisten: { event: 'granted-test', eventId: 1 } },
  image: { from_bytes: { bytes: [] }, from_path: { path: '/etc/passwd' }, new: { rgba: [], width: 0, height: 0 }, rgba: { rid: 999999 }, size: { rid: 999999 } },
  menu: Object.fromEntries(
    ['append', 'create_default', 'get', 'insert', 'is_checked', 'is_enabled', 'items', 'new', 'popup', 'prepend', 'remove', 'remove_at', 'set_accelerator', 'set_as_app_menu', 'set_as_help_menu_for_nsapp', 'set_as_window_menu', 'set_as_windows_menu_for_nsapp', 'set_checked', 'set_enabled', 'set_icon', 'set_text', 'text'].map((c) => [c, {}]),
  ),
  path: {
    basename: { path: '/srv/data/report.txt', ext: '.txt' },
    dirname: { path: '/srv/data/report.txt/' },
    extname: { path: 'archive.tar.gz' },
    is_absolute: { path: '/srv' },
    join: { paths: ['a', '../b', '/c', 'd/', '.', 'e'] },
    normalize: { path: 'a//b/./../c/' },
    resolve: { paths: ['x', '../y'] },
    resolve_directory: { directory: 14, path: 'notes/today.txt' },
  },
  resources: { close: { rid: 999999 } },
  tray: Object.fromEntries(
    ['get_by_id', 'new', 'remove_by_id', 'set_icon', 'set_icon_as_template', 'set_icon_with_as_template', 'set_menu', 'set_show_menu_on_left_click', 'set_temp_dir_path', 'set_title', 'set_tooltip', 'set_visible'].map((c) => [c, {}]),
  ),
  webview: { get_all_webviews: {}, internal_toggle_devtools: {}, webview_position: {}, webview_size: {} },
  window: {
    ...Object.fromEntries(
      ['activity_name', 'available_monitors', 'current_monitor', 'cursor_position', 'get_all_windows', 'inner_position', 'inner_size', 'is_always_on_top', 'is_closable', 'is_decorated', 'is_enabled', 'is_focused', 'is_fullscreen', 'is_maximizable', 'is_maximized', 'is_minimizable', 'is_minimized', 'is_resizable', 'is_visible', 'monitor_from_point', 'outer_position', 'outer_size', 'primary_monitor', 'scale_factor', 'scene_identifier', 'theme', 'title'].map((c) => [c, {}]),
    ),
    monitor_from_point: { x: 5, y: 5 },
    set_title: { value: 'Granted fixture' },
    show: {},
    unminimize: {},
    set_focus: {},
  },
  'clipboard-manager': { write_text: { text: 'granted clipboard text' }, write_image: { image: 'bm90IGFuIGltYWdl' }, read_image: {}, read_text: {} },
  fs: Object.fromEntries(
    ['copy_file', 'create', 'exists', 'fstat', 'ftruncate', 'lstat', 'mkdir', 'open', 'read', 'read_dir', 'read_file', 'read_text_file', 'read_text_file_lines', 'read_text_file_lines_next', 'remove', 'rename', 'seek', 'stat', 'truncate', 'unwatch', 'watch', 'write', 'write_file', 'write_text_file'].map((c) => [
      c,
      // Nothing was dropped: every path is outside the scope.
      { path: '/etc/passwd', fromPath: '/etc/passwd', toPath: '/tmp/granted-copy', oldPath: '/etc/passwd', newPath: '/tmp/granted-moved', paths: ['/etc/passwd'], rid: 999999, data: [120] },
    ]),
  ),
  opener: { open_url: { url: 'ftp://example.invalid/' }, reveal_item_in_dir: { paths: ['/nonexistent/granted'] } },
  os: { arch: {}, exe_extension: {}, family: {}, locale: {}, os_type: {}, platform: {}, version: {} },
  updater: { check: {}, download: {}, install: {}, download_and_install: {} },
};

// More answers of the same commands: other base folders, by number and by name, a point on no
// monitor.
const more = [
  ['path|resolve_directory', { directory: 'AppConfig' }],
  ['path|resolve_directory', { directory: 12 }],
  ['path|resolve_directory', { directory: 'Home' }],
  ['path|resolve_directory', { directory: 17 }],
  ['window|monitor_from_point', { x: -50000, y: -50000 }],
  ['webview|webview_size', { label: 'main' }],
];

// Hostile arguments beside the feature: other windows, wrong types, paths as text only.
const hostile = [
  ['path|resolve_directory', { directory: 14, path: '../../../etc' }, 'resolve_directory-climbing'],
  ['path|resolve_directory', { directory: 14, path: '/etc' }, 'resolve_directory-absolute'],
  ['path|resolve_directory', { directory: 99 }, 'resolve_directory-unknown'],
  ['window|monitor_from_point', { x: 'left', y: 0 }],
  ['webview|webview_size', { label: 'other' }],
  ['window|outer_position', { label: 'other' }],
  ['window|inner_size', { label: '../main' }],
  ['path|join', { paths: 'a/b' }],
  ['path|normalize', { path: 7 }],
  ['path|basename', { path: '/a/\u0000/b' }],
  ['os|arch', { extra: '$(id)' }],
  ['process|exit', { code: 'zero' }],
];

const settle = (name, args) =>
  Promise.race([
    ipc.invoke('plugin:' + name, args).then(
      (v) => `ok ${JSON.stringify(v ?? null)}`,
      (e) => `err ${e}`,
    ),
    new Promise((r) => setTimeout(() => r('hang'), HANG_MS)),
  ]);

async function main() {
  if (!ipc) return report('no page global');
  await ipc.invoke('plugin:window|set_title', { value: 'Granted fixture' });
  const names = [];
  for (const [plugin, commands] of Object.entries(calls)) for (const [command, args] of Object.entries(commands)) names.push([`${plugin}|${command}`, args]);
  const answers = await Promise.all(names.map(([name, args]) => settle(name, args)));
  for (const [i, [name]] of names.entries()) await report(`${name} ${answers[i]}`);
  for (const [i, [name, args]] of more.entries()) await report(`also${i} ${name} ${await settle(name, args)}`);
  for (const [name, args, label] of hostile) await report(`hostile ${label ?? name} ${await settle(name, args)}`);
  // The clipboard holds what write_text put there.
  await report(`clipboard-back ${await settle('clipboard-manager|read_text', {})}`);
  await report('done ' + names.length);
  // Last: the application ends with the page's code.
  await report('exit ' + (await settle('process|exit', { code: 7 })));
}
main().catch((e) => report('error ' + e));
