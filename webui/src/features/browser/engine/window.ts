// The page's window with its own constructors (MouseEvent, HTMLElement...), which the engine
// uses so that its events and tests belong to the page it runs in.
export type PageWindow = Window & typeof globalThis;
