// The layout's state, shared by the frame that draws it and the capabilities that move it.
export { useLayoutStore } from './layoutStore';
