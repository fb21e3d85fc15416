// Scheduled wake-ups of the caller's todos (the board's "Scheduled" card).
export default ({ t, signedIn, empty, store }) =>
  t.router({
    list: signedIn.input(empty).query(({ ctx }) =>
      [...store.waits.values()]
        .filter((w) => w.userId === ctx.userId && store.todos.get(w.todoId)?.status !== 'DELETED')
        .map(({ userId: _u, ...w }) => ({ ...w })),
    ),
  });
