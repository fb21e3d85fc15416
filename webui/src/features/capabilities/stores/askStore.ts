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

export type Asker = (q: { title: string; text: string }) => Promise<boolean>;

export const askUser: Asker = ({ title, text }) =>
  new Promise<boolean>((resolve) => {
    const id = nextId++;
    const answer = (allowed: boolean) => {
      useAskStore.setState((s) => ({ queue: s.queue.filter((q) => q.id !== id) }));
      resolve(allowed);
    };
    useAskStore.setState((s) => ({ queue: [...s.queue, { id, title, text, answer }] }));
  });
