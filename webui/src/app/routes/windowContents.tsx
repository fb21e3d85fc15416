// What each kind of floating window holds: a todo's chat with its side panel, a composer for a
// new todo (whose todo then takes the window's place), and the device windows an agent opens: a
// connector's sign-in ("connect:") and a tool's sign-in running on the device ("stream:").
import { Suspense, useEffect, type ReactNode } from 'react';
import { useQuery } from '@tanstack/react-query';
import { Composer } from '../../features/composer';
import { ConnectorPanel, connectorOf } from '../../features/connections';
import { deviceMachine, promptAgent } from '../../entities/connections';
import { cloudDevicesQuery, deviceListQuery } from '../../entities/devices';
import { registerWindowContent, type WindowContentProps } from '../../features/windows';
import { useChatWindowStore } from '../../entities/windows';
import { useWorkspaceStore } from '../../entities/workspace';
import { TodoPage } from './lazyTodoPage';

function Placeholder({ children }: { children: ReactNode }) {
  return <div className="floating-window-placeholder">{children}</div>;
}

function NewTodoWindow({ id, viewId }: WindowContentProps) {
  if (!viewId || viewId === 'default') {
    return (
      <Placeholder>
        <p className="muted">Open a project to write a new todo here.</p>
      </Placeholder>
    );
  }
  return (
    <div className="new-todo-window">
      <Composer
        variant="cta"
        projectId={viewId}
        viewId={viewId}
        composerKey={id}
        compact
        autoFocus
        onCreated={(todoId) => useChatWindowStore.getState().convertNewTodoToPreview(id, todoId, '')}
      />
    </div>
  );
}

function TodoWindow({ todoId, viewId }: { todoId: string; viewId: string | null }) {
  return (
    <Suspense fallback={<div className="todo-page" aria-busy="true" />}>
      <TodoPage viewId={viewId ?? 'default'} todoId={todoId} compact insideFloatingWindow onBack={() => useWorkspaceStore.getState().openTodo(viewId, todoId)} />
    </Suspense>
  );
}

// The device a device window names, among the user's devices (bridge and cloud desktops).
function useDevice(deviceId: string) {
  const devices = useQuery(deviceListQuery());
  const cloud = useQuery(cloudDevicesQuery());
  const device = [...(devices.data ?? []), ...(cloud.data ?? [])].find((d) => d.id === deviceId) ?? null;
  return { device, loading: !device && (devices.isPending || cloud.isPending) };
}

// A connector's sign-in (connect) or a tool's sign-in started at once (stream) on the device.
function DeviceWindow({ id, deviceId, connectorKey, reason, asker }: { id: string; deviceId: string; connectorKey: string; reason: string; asker: string }) {
  const { device, loading } = useDevice(deviceId);
  const connector = connectorOf(connectorKey);
  const close = () => useChatWindowStore.getState().close(id);
  if (!connector) {
    return (
      <Placeholder>
        <p role="alert">Unknown connector: {connectorKey}</p>
      </Placeholder>
    );
  }
  if (loading) {
    return (
      <Placeholder>
        <p className="muted" aria-busy="true">
          Looking for the device…
        </p>
      </Placeholder>
    );
  }
  if (!device) {
    return (
      <Placeholder>
        <p role="alert">This device is not among your machines: {deviceId}</p>
      </Placeholder>
    );
  }
  return (
    <div className="device-window">
      <ConnectorPanel
        request={{ machine: deviceMachine(device), connector, reason }}
        context={{ onPrompt: (text) => (close(), promptAgent(text)) }}
        // Nobody waits for the answer of a window an agent opened: the device's next report tells.
        onResult={() => {}}
        asker={asker}
      />
      <div className="dialog-buttons">
        <button type="button" className="primary" onClick={close}>
          Done
        </button>
      </div>
    </div>
  );
}

export function useWindowContents(): void {
  useEffect(() => {
    const off = [
      registerWindowContent('new-todo', (p) => <NewTodoWindow {...p} />),
      registerWindowContent('todo', (p) => (p.ref?.kind === 'todo' ? <TodoWindow todoId={p.ref.todoId} viewId={p.viewId} /> : null)),
      registerWindowContent('connect', (p) =>
        p.ref?.kind === 'connect' ? <DeviceWindow id={p.id} deviceId={p.ref.deviceId} connectorKey={p.ref.key} reason={(p.ref.reason ?? '').slice(0, 200)} asker="The agent" /> : null,
      ),
      registerWindowContent('stream', (p) => (p.ref?.kind === 'stream' ? <DeviceWindow id={p.id} deviceId={p.ref.deviceId} connectorKey={p.ref.toolKey} reason="" asker="The agent" /> : null)),
    ];
    return () => off.forEach((f) => f());
  }, []);
}
