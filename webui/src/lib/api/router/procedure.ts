// The builder every namespace's procedures are declared with. `input<T>()` types a procedure's
// input without checking it: these declarations only give the client its types.
import { initTRPC } from '@trpc/server';

export const t = initTRPC.create();
export const input = <T>() => (v: unknown) => v as T;
