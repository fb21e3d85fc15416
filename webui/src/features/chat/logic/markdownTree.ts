// An agent's markdown as the sanitized HTML tree the page draws, without source positions
// (nothing reads them, and the tree is sent from the parsing worker to the page).
import remarkParse from 'remark-parse';
import remarkRehype from 'remark-rehype';
import { unified } from 'unified';
import type { Nodes, Root } from 'hast';
import { REHYPE, REMARK } from './markdownOptions';

// As the page's renderer builds it: HTML is kept as raw nodes here and dropped by the sanitizer.
const processor = unified().use(remarkParse).use(REMARK).use(remarkRehype, { allowDangerousHtml: true }).use(REHYPE);

function strip(node: Nodes): void {
  delete node.position;
  if ('children' in node) for (const c of node.children) strip(c);
}

export function markdownTree(text: string): Root {
  const tree = processor.runSync(processor.parse(text)) as Root;
  strip(tree);
  return tree;
}
