// Corvane, the board's assistant: its session (one in the page), its settings, its thread todo,
// its tools and the panel that shows it.
export { CorvaneDock, type CorvaneDockProps } from './components/CorvaneDock';
export { corvane, CorvaneSessionController, START_FAILED, corvaneUrls, type StartContext } from './session';
export { useCorvaneSession, type CorvaneSession, type TranscriptEntry } from './stores/session';
export { useVoiceSettings, VOICE_SETTINGS_KEY, VOICE_DEFAULTS, type VoiceSettings } from './stores/settings';
export { OrchestratorThread, threadKey } from './thread';
export { TOOL_NAMES, setCapabilityDispatch, type CapabilityDispatch, type ComposerHost } from './tools';
export { loadVoiceRuntime, VAD_VERSION, ORT_VERSION } from './engine/runtime';
export type { EngineConfig, EngineEvent, EngineFactory, VoiceEngine, ToolResult } from './engine/types';
