// The new-todo page: the greeting over the composer, which the layout places in `children`.
import type { ReactNode } from 'react';

export function NewTodoPage({ greeting, children }: { greeting: string; children?: ReactNode }) {
  return (
    <section className="new-todo-page" aria-labelledby="new-todo-greeting">
      <h1 id="new-todo-greeting">{greeting}</h1>
      {children}
    </section>
  );
}
