// The new-todo page: the greeting over the composer, which the layout places in `children`.
import type { ReactNode } from 'react';
import { useWindowReserve } from '../../../entities/windows';

export function NewTodoPage({ greeting, children }: { greeting: string; children?: ReactNode }) {
  // The windows float over this page and leave its composer free.
  const reserve = useWindowReserve('composer');
  return (
    <section className="new-todo-page" aria-labelledby="new-todo-greeting">
      <h1 id="new-todo-greeting">{greeting}</h1>
      <div className="new-todo-composer" ref={reserve}>
        {children}
      </div>
    </section>
  );
}
