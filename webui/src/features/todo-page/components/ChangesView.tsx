// The files the agent changed, with their line counts and a read-only diff each, and a refresh
// that reads every file's current content from the agent's machine.
import { useEffect, useMemo, useReducer, useRef, useState } from 'react';
import type { FileChange } from '../../../lib/api/router';
import { realtime } from '../../../lib/realtime';
import { createLogger } from '../../../lib/logger';
import { lineCounts } from '../logic/panel';

const log = createLogger('changes');

export interface EdgeTarget {
  edgeId: string;
  workspacePaths: string[];
}

// The lines of both sides, marked; a plain listing rather than a minimal diff.
function Diff({ before, after }: { before: string; after: string }) {
  const a = before.split('\n');
  const b = after.split('\n');
  const inA = new Set(a);
  const inB = new Set(b);
  return (
    <pre className="changes-diff" aria-label="Diff">
      {a.filter((l) => !inB.has(l)).map((l, i) => (
        <span key={`r${i}`} className="changes-removed">
          {`− ${l}\n`}
        </span>
      ))}
      {b.map((l, i) => (
        <span key={`a${i}`} className={inA.has(l) ? 'changes-same' : 'changes-added'}>
          {`${inA.has(l) ? ' ' : '+'} ${l}\n`}
        </span>
      ))}
    </pre>
  );
}

// Counting a file's lines is a diff of the two sides; a page opened with many large files counts
// them a few at a time, in tasks of about this long, and shows each count once it is known.
const COUNT_BUDGET_MS = 8;
// Files up to this size (both sides) are counted while the page renders.
const RENDER_COUNT_CHARS = 20_000;

interface Counted {
  before: string;
  after: string;
  added: number;
  removed: number;
}

export interface ChangedFile {
  change: FileChange;
  // Null until counted.
  added: number | null;
  removed: number | null;
}

export function useChangedFiles(changes: FileChange[] | undefined, refreshed: Record<string, string>): ChangedFile[] {
  const list = useMemo(
    () => (changes ?? []).map((c) => ({ ...c, modifiedContent: refreshed[c.path] ?? c.modifiedContent })).filter((c) => c.modifiedContent !== c.originalContent),
    [changes, refreshed],
  );
  const cache = useRef(new Map<string, Counted>());
  const [round, next] = useReducer((n: number) => n + 1, 0);
  const known = (c: FileChange) => {
    const k = cache.current.get(c.path);
    return k && k.before === c.originalContent && k.after === c.modifiedContent ? k : null;
  };
  // As many as fit in one budget, of files no larger than `largest` (all: Infinity).
  const count = (largest: number) => {
    const end = performance.now() + COUNT_BUDGET_MS;
    for (const c of list) {
      if (known(c) || c.originalContent.length + c.modifiedContent.length > largest) continue;
      if (performance.now() > end) return;
      cache.current.set(c.path, { before: c.originalContent, after: c.modifiedContent, ...lineCounts(c.originalContent, c.modifiedContent) });
    }
  };
  // Small files are counted as they are drawn; a large one in a task of its own after the page
  // is drawn, since a render may come in the task that draws the page.
  count(RENDER_COUNT_CHARS);
  const pending = list.some((c) => !known(c));
  useEffect(() => {
    if (!pending) return;
    const timer = setTimeout(() => {
      count(Infinity);
      next();
    }, 0);
    return () => clearTimeout(timer);
    // eslint-disable-next-line react-hooks/exhaustive-deps -- `count` is made again each render over the same list and cache; `round`: a budget's worth was counted, the next one is due
  }, [list, round, pending]);
  return useMemo(
    () =>
      list.map((c) => {
        const k = known(c);
        return { change: c, added: k?.added ?? null, removed: k?.removed ?? null };
      }),
    // eslint-disable-next-line react-hooks/exhaustive-deps -- the rows read the counts' cache, which a ref holds: `round` and `pending` stand for the counts found since
    [list, round, pending],
  );
}

export function ChangesView({ todoId, files, edge, onRefreshed }: { todoId: string; files: ChangedFile[]; edge: EdgeTarget | null; onRefreshed(next: Record<string, string>): void }) {
  const [open, setOpen] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const refresh = async () => {
    if (!edge) return;
    setBusy(true);
    const next: Record<string, string> = {};
    await Promise.all(
      files.map(async ({ change }) => {
        try {
          const answer = await realtime().requestResponse(
            {
              type: 'frontend:file_chunk_request',
              payload: {
                edgeId: edge.edgeId,
                path: change.path,
                rootPath: edge.workspacePaths[0] ?? '',
                fallbackRootPaths: edge.workspacePaths.slice(1),
                todoId,
                messageId: null,
                blockId: change.blockId ?? null,
              },
            },
            'frontend:file_chunk_result',
          );
          const p = answer.payload as { content?: unknown; error?: unknown };
          if (typeof p.content === 'string' && !p.error) next[change.path] = p.content;
        } catch (e) {
          log.warn(`refresh of ${change.path} failed`, e);
        }
      }),
    );
    onRefreshed(next);
    setBusy(false);
  };
  return (
    <section className="changes-view" aria-label="Changes">
      <header className="panel-view-head">
        <h2 className="panel-view-title">
          Changes · {files.length} {files.length === 1 ? 'file' : 'files'}
        </h2>
        <button type="button" className="panel-button" onClick={() => void refresh()} disabled={busy} aria-busy={busy || undefined}>
          {busy ? <span className="panel-spinner" aria-hidden="true" /> : null}
          Refresh from disk
        </button>
      </header>
      <ul className="changes-list">
        {files.map(({ change, added, removed }) => (
          <li key={change.path} className="changes-file">
            <button type="button" className="changes-row" aria-expanded={open === change.path} onClick={() => setOpen((o) => (o === change.path ? null : change.path))}>
              <span className="changes-path">{change.path}</span>
              {added !== null && removed !== null ? (
                <>
                  <span className="changes-added-count">+{added}</span>
                  <span className="changes-removed-count">−{removed}</span>
                </>
              ) : (
                <span className="changes-counting" aria-label="Counting lines">
                  …
                </span>
              )}
            </button>
            {open === change.path ? <Diff before={change.originalContent} after={change.modifiedContent} /> : null}
          </li>
        ))}
      </ul>
    </section>
  );
}
