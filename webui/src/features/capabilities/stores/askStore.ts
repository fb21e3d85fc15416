// Questions to the user before an agent's change that needs consent ("ask" permission). One
// question shows at a time; the others wait in order.
import { create } from 'zustand';

export interface Question {
  id: number;
  title: string;
  text: string;
  answer(allowed: boolean): void;
}

export const useAskStore = create<{ queue: Question[] }>()(() => ({ queue: [] }));

let nextId = 1;

// `timeoutMs`: the question goes away unanswered after that long and the promise rejects with
// AskTimedOut, so the agent that asked always hears back.
export type Asker = (q: { title: string; text: string; timeoutMs?: number }) => Promise<boolean>;

// Mounted prompt views; without one nobody would see the question, so it is refused at once.
let hosts = 0;
export function mountAskHost(): () => void {
  hosts++;
  return () => {
    hosts--;
  };
}

export class NobodyToAsk extends Error {
  constructor() {
    super('The user cannot be asked on this screen');
  }
}

export class AskTimedOut extends Error {
  constructor(seconds: number) {
    super(`Timed out: the user did not answer within ${seconds} s`);
  }
}

export const askUser: Asker = ({ title, text, timeoutMs }) =>
  new Promise<boolean>((resolve, reject) => {
    if (hosts === 0) {
      reject(new NobodyToAsk());
      return;
    }
    const id = nextId++;
    const remove = () => useAskStore.setState((s) => ({ queue: s.queue.filter((q) => q.id !== id) }));
    const timer = timeoutMs === undefined ? null : setTimeout(() => {
      remove();
      reject(new AskTimedOut(Math.round(timeoutMs / 1000)));
    }, timeoutMs);
    const answer = (allowed: boolean) => {
      if (timer) clearTimeout(timer);
      remove();
      resolve(allowed);
    };
    useAskStore.setState((s) => ({ queue: [...s.queue, { id, title, text, answer }] }));
  });
