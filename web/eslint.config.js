// The lint of the page's JavaScript (tests/web/js_lint.sh runs it, warnings refused): eslint's
// recommended rules, with the globals of where each file runs.
import js from '@eslint/js';
import globals from 'globals';

// The modules the worker build's worker loads: no DOM there.
const workerModules = ['site/worker.js', 'site/machine.js', 'site/drive_sync.js',
    'site/input_ring.js', 'site/screen.js'];

export default [
    js.configs.recommended,
    {
        linterOptions: { reportUnusedDisableDirectives: 'error' },
        rules: { 'no-unused-vars': 'error' },
    },
    // The page's modules, on the page's thread.
    { files: ['site/**/*.js'], ignores: workerModules, languageOptions: { globals: globals.browser } },
    { files: workerModules, languageOptions: { globals: globals.worker } },
    // The service worker is a classic script.
    {
        files: ['site/sw.js'],
        languageOptions: { sourceType: 'script', globals: globals.serviceworker },
    },
    // The importer runs in the browser and under node.
    { files: ['import/**/*.js'], languageOptions: { globals: globals.browser } },
    // The tools run under node; the functions they hand to page.evaluate run in the page.
    {
        files: ['tools/**/*.mjs'],
        languageOptions: { globals: { ...globals.node, ...globals.browser } },
    },
];
