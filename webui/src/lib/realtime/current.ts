// The page's one connection, when one was ever made, held apart from the connection's code: ending
// a session drops it without loading that code, which the sign-in screen has no use for.
interface Resettable {
  reset(): void;
}

let current: Resettable | null = null;

export function currentConnection(): Resettable | null {
  return current;
}

export function setCurrentConnection(conn: Resettable | null): void {
  current = conn;
}

// Ends the page's connection for good (sign-out); the next use makes a new one.
export function resetRealtime(): void {
  current?.reset();
  current = null;
}
