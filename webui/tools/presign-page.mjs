// What tools/presign-render.mjs loads in one go: the markup's renderer, and the tests' one fake of
// the desktop shell's page global to render it under.
export { renderPresignMarkup } from '../src/app/start/presignMarkup.tsx';
export { installFakeNative } from '../src/testing/fakeNative.ts';
