// The links that open the composer with a prompt: a shared prompt ("/share/$shareId"), a template
// ("/template/$templateId") and the "prompt" search value of the new-todo page. Each renders
// nothing; it fills the prefill store, and the workspace shows the composer.
import { useEffect, useRef } from 'react';
import { showError, showWarning } from '../../../components/ui/toast';
import { errorText } from '../../../lib/errors';
import { appNavigate } from '../../../entities/workspace';
import { useShare } from '../api/shareQuery';
import { useTemplates, PREFILL_MAX_CHARS, splitRequirements, usePrefillStore } from '../../../entities/todos';
import { templatePrefill } from '../utils/templatePrompt';

function errorCode(e: unknown): unknown {
  return (e as { data?: { code?: unknown } } | null)?.data?.code;
}

// Runs `effect` once per distinct key (a dialog or toast must not repeat on a re-render).
function useOnce(key: string | null, effect: () => void) {
  const done = useRef<string | null>(null);
  useEffect(() => {
    if (key === null || done.current === key) return;
    done.current = key;
    effect();
  });
}

export function SharePrefill({ shareId, animate }: { shareId: string; animate?: string }) {
  const share = useShare(shareId);
  const setPrefill = usePrefillStore((s) => s.setPrefill);
  useOnce(share.isError ? `error:${shareId}` : null, () => {
    if (errorCode(share.error) === 'NOT_FOUND') {
      showWarning('Share not found', `No share with id "${shareId}"`);
      appNavigate('/todos', { replace: true });
    } else {
      showError('Error', errorText(share.error));
    }
  });
  useOnce(share.data ? `data:${shareId}` : null, () => {
    setPrefill({ text: share.data!.text, animate: animate !== '0', requirements: [], templateId: null });
  });
  return null;
}

export function TemplatePrefill({ templateId, animate }: { templateId: string; animate?: string }) {
  const templates = useTemplates();
  const setPrefill = usePrefillStore((s) => s.setPrefill);
  const clearPrefill = usePrefillStore((s) => s.clearPrefill);
  useOnce(templates.isError ? `error:${templateId}` : null, () => showError('Error', errorText(templates.error)));
  useOnce(templates.data ? `data:${templateId}` : null, () => {
    const template = templates.data!.find((t) => t.id === templateId);
    if (!template) {
      showWarning('Template not found', `No template with id "${templateId}"`);
      clearPrefill();
      return;
    }
    setPrefill(templatePrefill(template, animate !== '0'));
  });
  useEffect(() => clearPrefill, [clearPrefill]);
  return null;
}

// The new-todo page's "prompt", taken once per page load.
let promptTaken = false;

export function PromptPrefill({ prompt, animate, requirements }: { prompt?: string; animate?: string; requirements?: string }) {
  const setPrefill = usePrefillStore((s) => s.setPrefill);
  useEffect(() => {
    if (promptTaken || prompt === undefined) return;
    promptTaken = true;
    setPrefill({
      text: prompt.slice(0, PREFILL_MAX_CHARS),
      animate: animate !== '0',
      requirements: splitRequirements(requirements),
      templateId: null,
    });
  }, [prompt, animate, requirements, setPrefill]);
  return null;
}
