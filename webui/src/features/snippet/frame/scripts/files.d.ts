// The frame's file script, run in the snippet's document (here for its tests).
export default function loadFiles(): void;
