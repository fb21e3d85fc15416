// Agent UI capabilities: what an agent may show and change on this screen (side panels,
// suggestion chips, the overlay, todo status, block focus, windows and board cards), the
// dispatcher that answers its requests, and the places other modules register and render.
export {
  dispatchCapability,
  answerAgentRequest,
  startCapabilities,
  jsonOrText,
  defaultCapabilityContext,
  type AgentRequest,
  type CapabilityContext,
} from './dispatch';
export {
  MANIFEST,
  SURFACE_REGISTRY,
  CONTROL_REGISTRY,
  CHIP_FORMAT,
  admittedSurface,
  admittedControl,
  type ManifestEntry,
  type SurfaceDescriptor,
  type ControlDescriptor,
  type Permission,
  type Verb,
} from './manifest';
export { controlGet, controlSet, type ControlContext } from './controls';
export { uiCall, describeUi, surfaceOpen, surfaceFocus, surfaceClose, type UiCallContext } from './uiCall';
export { registerTodoView, todoView, PANEL_VIEWS, type PanelView, type TodoViewHandle } from './host';
export { askUser, useAskStore, type Asker } from './stores/askStore';
export { ChatPanelSurface } from './components/ChatPanelSurface';
export { SuggestionChips } from './components/SuggestionChips';
export { CapabilityPrompts } from './components/CapabilityPrompts';
export { AgentSurfaces } from './components/AgentSurfaces';
export { Markdown, SlicedPre } from './components/Markdown';
