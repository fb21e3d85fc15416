// The stand-in backend is plain JavaScript; the tests use this much of it.
declare module '*/tests/backend/server.js' {
  export interface Backend {
    port: number;
    rpcPort: number;
    close(): Promise<void>;
  }
  export function startBackend(opts?: { lifetime?: number; port?: number; rpcPort?: number }): Promise<Backend>;
}
