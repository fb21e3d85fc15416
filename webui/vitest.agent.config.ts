// Page-environment tests that drive the real bridge agent (src/**/*.agent-test.tsx): they need the
// built executable, so ctest runs them (tests/e2e/tools.cmake), not `npm test`.
import base from './vite.config';

export default { ...base, test: { ...base.test, include: ['src/**/*.agent-test.{ts,tsx}'], testTimeout: 120_000 } };
