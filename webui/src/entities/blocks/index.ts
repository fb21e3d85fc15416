// How a chat block is drawn: the renderers registered for its type, which the chat column and
// the side panel look up, and the props a renderer takes.
export {
  registerBlockRenderer,
  blockRendererFor,
  onBlockRenderers,
  blockRenderersVersion,
  isGroupableType,
  type BlockRenderer,
  type BlockRendererProps,
  type BlockHost,
} from './registry';
