// A load made once and kept once it has succeeded. A failure is forgotten, so that the next call
// (a retry, the next need) loads again: a chunk or script that did not arrive may arrive later.
export function loadOnce<T>(load: () => Promise<T>): () => Promise<T> {
  let loading: Promise<T> | null = null;
  return () => {
    loading ??= load().catch((e: unknown) => {
      loading = null;
      throw e;
    });
    return loading;
  };
}
