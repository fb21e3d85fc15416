// The preferences this browser keeps alone, for the screens they shape.
export { usePageSettings, type VirtualDesktopsMode } from './pageSettings';
