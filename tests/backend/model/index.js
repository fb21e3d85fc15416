// The stand-in's model of the service: the store, its seed and the test's faults, one per process.
// The seeded users are created in Better Auth, so they sign in like anyone else.
import { createStore } from './store.js';
import { SEED_TEAMMATE, SEED_USER, seedStore } from './seed.js';

export function modelState(state) {
  state.model ??= {
    store: createStore(),
    faults: [], // {path, match, code, message, times}
    delays: [], // {path, match, ms, times}
    held: new Set(), // the ends of the delays now running: clearing the faults ends them at once
    seeded: null, // {users, ids} once seeded
    summary() {
      return { faults: this.faults.length, delays: this.delays.length, seeded: Boolean(this.seeded) };
    },
  };
  return state.model;
}

async function userFor(auth, { email, name }) {
  const ctx = await auth.$context;
  const found = await ctx.internalAdapter.findUserByEmail(email);
  const user = found?.user ?? (await ctx.internalAdapter.createUser({ email, name, emailVerified: true }));
  return { id: user.id, email: user.email, name: user.name };
}

export async function seedModel(state, auth) {
  const model = modelState(state);
  if (model.seeded) return model.seeded;
  const users = [await userFor(auth, SEED_USER), await userFor(auth, SEED_TEAMMATE)];
  const ids = seedStore(model.store, users);
  model.seeded = { users, ids };
  return model.seeded;
}

// Takes the first entry for a procedure path (and, when it names a `match`, for a call whose input
// has those values) and uses up one of its times.
export function takeMatching(list, path, input) {
  const fits = (f) =>
    (f.path === path || f.path === '*') && Object.entries(f.match ?? {}).every(([k, v]) => input && typeof input === 'object' && input[k] === v);
  const i = list.findIndex(fits);
  if (i < 0) return null;
  const entry = list[i];
  if (entry.times !== Infinity && --entry.times <= 0) list.splice(i, 1);
  return entry;
}
