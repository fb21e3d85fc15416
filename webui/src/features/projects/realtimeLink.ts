// What the view and data providers need of the page's realtime connection.
export interface RealtimeLink {
  connect(): Promise<void>;
  whenConnected(fn: () => void, label: string): void;
  // Runs fn after every confirmation that follows an earlier one; returns its remover.
  onReconnect(fn: () => void): () => void;
}
