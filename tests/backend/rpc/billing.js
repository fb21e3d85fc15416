// Billing is not modelled: a free account with nothing spent.
export default ({ t, signedIn, empty }) =>
  t.router({
    getUsageStatus: signedIn.input(empty).query(() => ({ blocked: false })),
    getBalance: signedIn.input(empty).query(() => ({ balance: 0 })),
    getSubscription: signedIn.input(empty).query(() => null),
    getTeams: signedIn.input(empty).query(() => []),
  });
