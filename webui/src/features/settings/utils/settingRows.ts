// The rows of the user's settings record that the View and Behavior tabs show: the field each
// writes, and for a switch the value it stores when on and off.
export type RecordRow =
  | { kind: 'switch'; title: string; field: string; description?: string; on?: unknown; off?: unknown; fallback: boolean }
  | { kind: 'select'; title: string; field: string; description?: string; options: readonly { value: string; label: string }[]; fallback: string };

const sw = (title: string, field: string, fallback: boolean, description?: string): RecordRow => ({ kind: 'switch', title, field, fallback, description });

export const BEHAVIOR_ROWS: readonly RecordRow[] = [
  {
    kind: 'select',
    title: 'Tab Notification',
    field: 'tabNotificationMode',
    description: 'When the red dot on the tab clears after a TODO finished',
    options: [
      { value: 'off', label: 'Off' },
      { value: 'until_focus', label: 'On focus' },
      { value: 'until_interact', label: 'On interaction' },
    ],
    fallback: 'until_interact',
  },
  sw('Play Sound When TODO Is Done', 'playSoundOnTaskComplete', false),
  sw('Show TODO Completion Notifications', 'showTodoCompletionToast', true),
  { kind: 'switch', title: 'Auto diff calculation by AI (Instant Apply)', field: 'diffControl', on: 'AutoDiff', off: 'ManualDiff', fallback: false },
  {
    kind: 'switch',
    title: 'Auto-run shell commands',
    field: 'shellExecution',
    description: 'Off: every command waits for your confirmation',
    on: 'always',
    off: 'wait_for_confirmation',
    fallback: false,
  },
  sw('Agent Name on Trigger', 'showAgentNameInComposer', true, "Shows the agent's name in the prompt input"),
  sw('Allow-All Button', 'showAllowAllButton', true),
  sw('Auto-Done Button', 'showAutoDoneButton', true),
  sw('Show Where Else a TODO Is Open', 'showOpenElsewhere', true, 'Shows when one of your other windows has the same TODO open'),
];

export const VIEW_ROWS: readonly RecordRow[] = [
  {
    kind: 'select',
    title: 'Todo List Theme',
    field: 'todoListTheme',
    options: [
      { value: 'weblike', label: 'Modern' },
      { value: 'terminal', label: 'Terminal' },
    ],
    fallback: 'weblike',
  },
  {
    kind: 'select',
    title: 'Default View Mode',
    field: 'defaultViewMode',
    description: 'How the code merge editor opens',
    options: [
      { value: 'split', label: 'Split' },
      { value: 'unified', label: 'Unified' },
      { value: 'raw', label: 'Raw' },
    ],
    fallback: 'unified',
  },
  sw('Accept/Reject Controls in Diff View', 'showDiffMergeControls', false),
  sw('Agent Coloring', 'showAgentColors', true),
  {
    kind: 'select',
    title: 'Project Picker in Sidebar',
    field: 'showProjectPickerInSidebar',
    options: [
      { value: 'off', label: 'Off' },
      { value: 'auto', label: 'Auto (on a team plan)' },
      { value: 'always', label: 'Always' },
    ],
    fallback: 'auto',
  },
  sw('Cloud Workspace Bar', 'showCloudWorkspaceBar', true),
  {
    kind: 'select',
    title: 'Tool Display Verbosity (Mobile)',
    field: 'toolDisplayVerbosityMobile',
    options: [
      { value: 'collapsed', label: 'Collapsed' },
      { value: 'normal', label: 'Normal' },
    ],
    fallback: 'collapsed',
  },
  {
    kind: 'select',
    title: 'Thinking Traces',
    field: 'showThinkingTraces',
    description: 'Which finished reasoning stays in the chat; live reasoning always shows',
    options: [
      { value: 'all', label: 'All' },
      { value: 'last', label: 'Last message only' },
    ],
    fallback: 'all',
  },
  sw('Shell File Changes', 'showShellFileChanges', true),
  sw('Group Tool Messages', 'groupToolDisplay', true),
  sw('Agent JSON Export', 'showAgentJsonExport', false),
];

// Whether a switch row's stored value reads as on.
export function switchIsOn(row: Extract<RecordRow, { kind: 'switch' }>, value: unknown): boolean {
  if (value === undefined || value === null) return row.fallback;
  return row.on === undefined ? value === true : value === row.on;
}

export function switchValue(row: Extract<RecordRow, { kind: 'switch' }>, on: boolean): unknown {
  return on ? (row.on ?? true) : (row.off ?? false);
}
