// The stand-in backend is plain JavaScript; the tests use this much of it.
declare module '*/tests/backend/server.js' {
  export interface Backend {
    port: number;
    rpcPort: number;
    close(): Promise<void>;
  }
  export function startBackend(opts?: { lifetime?: number; port?: number; rpcPort?: number }): Promise<Backend>;
}

declare module '*/tests/backend/contract.js' {
  export type InputShape = { kind: 'none' | 'other' | 'record' } | { kind: 'object'; keys: Record<string, boolean> };
  // Every procedure path of the stand-in's router with the shape of its input.
  export function standInProcedureShapes(): Promise<Record<string, InputShape>>;
}

// The stand-in's WebSocket client, used where a test needs a plain socket in a page environment.
declare module '*/tests/backend/node_modules/ws/wrapper.mjs' {
  export const WebSocket: typeof globalThis.WebSocket;
}
