// The one fake of the desktop application's native side: installs the IPC page global with
// answers typed from the command list of the native contract, records every call, and emits
// events to the registered listeners. A command without an answer rejects as the native side
// does for an unknown command.
import type {
  NativeCommand,
  NativeCommands,
  NativeEvent,
  NativeEventName,
  NativeEvents,
  NativeIpc,
  NativeOsInfo,
} from '../lib/desktop/native-contract';

export type NativeAnswers = {
  [K in NativeCommand]?: (args: NativeCommands[K]['args']) => NativeCommands[K]['reply'] | Promise<NativeCommands[K]['reply']>;
};

export interface NativeCall {
  cmd: string;
  args?: Record<string, unknown>;
}

export const FAKE_OS: NativeOsInfo = {
  platform: 'linux',
  family: 'unix',
  arch: 'x86_64',
  version: '6.1.0',
  type: 'Linux',
  eol: '\n',
  exeExtension: '',
  locale: 'en-US',
};

export interface FakeNative {
  ipc: NativeIpc;
  calls: NativeCall[];
  commands(): string[];
  emit<E extends NativeEventName>(event: E, payload: NativeEvents[E]): void;
  listeners(event: NativeEventName): number;
  uninstall(): void;
}

export function installFakeNative(answers: NativeAnswers = {}): FakeNative {
  const calls: NativeCall[] = [];
  const handlers = new Map<number, { event: string; handler: (e: NativeEvent) => void }>();
  let nextId = 1;
  const table = answers as Record<string, ((args: unknown) => unknown) | undefined>;
  const ipc: NativeIpc = {
    async invoke(cmd, args) {
      calls.push({ cmd, args });
      const answer = table[cmd];
      // The native side rejects with a plain string, never an Error.
      if (!answer) throw `command ${cmd} not found`;
      return answer(args);
    },
    async listen(event, handler) {
      const id = nextId++;
      handlers.set(id, { event, handler });
      return id;
    },
    async unlisten(_event, id) {
      handlers.delete(id);
    },
    os: FAKE_OS,
    app: { name: 'quellmoth', version: '0.9.63', identifier: 'com.quellmoth.desktop' },
    window: { label: 'main' },
  };
  window.__QUELLMOTH_IPC__ = ipc;
  return {
    ipc,
    calls,
    commands: () => calls.map((c) => c.cmd),
    emit(event, payload) {
      for (const h of [...handlers.values()]) if (h.event === event) h.handler({ event, payload });
    },
    listeners: (event) => [...handlers.values()].filter((h) => h.event === event).length,
    uninstall() {
      if (window.__QUELLMOTH_IPC__ === ipc) delete window.__QUELLMOTH_IPC__;
    },
  };
}
