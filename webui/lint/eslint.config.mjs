// ESLint for webui/ (run from there: `npm run lint`). The TypeScript rules without type
// information (the compiler checks types: `tsc --noEmit`) and the React hooks rules.
import tseslint from 'typescript-eslint';
import reactHooks from 'eslint-plugin-react-hooks';

// A rule switched off for a line says why, beside it: "eslint-disable-next-line RULE -- reason".
const disableReason = {
  meta: { type: 'suggestion', schema: [], messages: { missing: 'Give the reason beside the eslint-disable comment: "-- why".' } },
  create(context) {
    return {
      Program() {
        for (const c of context.sourceCode.getAllComments()) {
          if (/^\s*eslint-disable/.test(c.value) && !/\s--\s*\S/.test(c.value)) context.report({ loc: c.loc, messageId: 'missing' });
        }
      },
    };
  },
};

export default tseslint.config(
  { ignores: ['dist/**', 'node_modules/**', 'lint/node_modules/**', 'src/features/snippet/frame/scripts/**'] },
  {
    files: ['src/**/*.{ts,tsx}', 'tools/**/*.{ts,mts,mjs}', 'e2e/**/*.mjs', 'lint/*.mjs', '*.ts'],
    extends: [tseslint.configs.recommended],
    plugins: { 'react-hooks': reactHooks, quellmoth: { rules: { 'disable-reason': disableReason } } },
    linterOptions: { reportUnusedDisableDirectives: 'error' },
    rules: {
      'quellmoth/disable-reason': 'error',
      'react-hooks/rules-of-hooks': 'error',
      'react-hooks/exhaustive-deps': 'error',
      // Arguments a signature names but a body does not use start with "_"; the compiler's
      // noUnusedLocals and noUnusedParameters catch the rest.
      '@typescript-eslint/no-unused-vars': ['error', { argsIgnorePattern: '^_', varsIgnorePattern: '^_', caughtErrors: 'none' }],
    },
  },
);
