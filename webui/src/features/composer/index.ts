// The composer: the message field at the foot of a todo's chat and on the screens that create
// todos, with its attachments (picked, pasted, dropped) and the sending of what was typed.
export { Composer } from './components/Composer';
export type { ComposerProps } from './types';
export { stageText } from './stores/stagedText';
export { draftText } from './hooks/useDraft';
