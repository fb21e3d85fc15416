export default ({ t, signedIn, empty }) =>
  t.router({
    list: signedIn.input(empty).query(() => []),
  });
