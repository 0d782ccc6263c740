// The page's boundaries, checked on every test run:
//   app/        the frame and the providers; may use everything below it
//   features/   one folder per screen family; each uses only components/ and lib/
//   components/ shared building blocks; use only lib/
//   lib/        the door to the native side and the shared rules; uses nothing above it
import fs from 'node:fs';
import path from 'node:path';
import js from '@eslint/js';
import importX, { createNodeResolver } from 'eslint-plugin-import-x';
import reactHooks from 'eslint-plugin-react-hooks';
import tseslint from 'typescript-eslint';

const src = path.resolve(import.meta.dirname, 'src');
const features = fs
  .readdirSync(path.join(src, 'features'), { withFileTypes: true })
  .filter((entry) => entry.isDirectory())
  .map((entry) => entry.name);

const zones = [
  { target: './src/lib', from: ['./src/app', './src/features', './src/components'], message: 'lib/ is the bottom layer.' },
  { target: './src/components', from: ['./src/app', './src/features'], message: 'components/ may use only lib/.' },
  { target: './src/features', from: './src/app', message: 'A feature may use only components/ and lib/.' },
  ...features.map((name) => ({
    target: `./src/features/${name}`,
    from: './src/features',
    except: [`./${name}`],
    message: 'A feature never imports another feature.',
  })),
];

// One naming convention: components (.tsx) in PascalCase, everything else in
// camelCase; a test file is named after what it tests.
const fileNames = {
  meta: { type: 'suggestion', schema: [], messages: { name: '{{name}}: {{rule}}' } },
  create(context) {
    const file = path.relative(src, context.filename);
    if (file.startsWith('..')) return {};
    const name = path.basename(file);
    const stem = name.replace(/(\.test)?\.tsx?$/, '');
    const isComponentFile = name.endsWith('.tsx') && file !== 'main.tsx';
    const pascal = /^[A-Z][A-Za-z0-9]*$/.test(stem);
    const camel = /^[a-z][A-Za-z0-9]*$/.test(stem);
    const ok = name.includes('.test.') ? pascal || camel : isComponentFile ? pascal : camel;
    if (ok) return {};
    return {
      Program(node) {
        context.report({
          node,
          messageId: 'name',
          data: { name: file, rule: isComponentFile ? 'a .tsx file is named in PascalCase' : 'a .ts file is named in camelCase' },
        });
      },
    };
  },
};

export default tseslint.config(
  { ignores: ['node_modules/', '../dist/'] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  {
    files: ['src/**/*.{ts,tsx}'],
    plugins: { 'import-x': importX, 'react-hooks': reactHooks, ledgrin: { rules: { 'file-names': fileNames } } },
    settings: {
      'import-x/resolver-next': [createNodeResolver({ extensions: ['.ts', '.tsx', '.js'] })],
      'import-x/parsers': { '@typescript-eslint/parser': ['.ts', '.tsx'] },
      'import-x/extensions': ['.ts', '.tsx', '.js'],
    },
    rules: {
      'import-x/no-restricted-paths': ['error', { zones }],
      'import-x/no-cycle': ['error', { ignoreExternal: true }],
      'ledgrin/file-names': 'error',
      // Hooks called conditionally, and effects or callbacks reading stale values.
      'react-hooks/rules-of-hooks': 'error',
      'react-hooks/exhaustive-deps': 'error',
      '@typescript-eslint/no-unused-vars': ['error', { argsIgnorePattern: '^_' }],
    },
  },
);
