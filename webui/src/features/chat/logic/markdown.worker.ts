// Parses agent markdown off the page's thread: a long piece of a turn that is still being written
// is parsed again and again, and on the page each parse would hold every frame behind it.
import { markdownTree } from './markdownTree';

self.onmessage = (e: MessageEvent<{ id: number; text: string }>) => {
  const { id, text } = e.data;
  let tree = null;
  try {
    tree = markdownTree(text);
  } catch {
    // Answered with no tree: the page parses it itself.
  }
  self.postMessage({ id, tree });
};
