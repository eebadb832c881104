// scripts/editor's server: serve.mjs on 127.0.0.1, at the editor's port
// (EDITOR_PORT) or --port N; --help says which.
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { EDITOR_PORT, serve } from './serve.mjs';

const USAGE = `usage: main.mjs --build BUILD/web [--port N]   (N from 0 to 65535, default ${EDITOR_PORT}; 0 picks a free one)`;
const args = process.argv.slice(2);
if (args.includes('--help')) {
    console.log(USAGE);
    process.exit(0);
}
let port = EDITOR_PORT;
let buildDir = null;
for (let i = 0; i < args.length; ++i) {
    if (args[i] === '--port' && i + 1 < args.length && /^\d+$/.test(args[i + 1]) && Number(args[i + 1]) <= 65535) {
        port = Number(args[++i]);
    } else if (args[i] === '--build' && i + 1 < args.length) {
        buildDir = args[++i];
    } else {
        console.error(USAGE);
        process.exit(2);
    }
}
if (buildDir === null) {
    console.error('main.mjs: --build names the build folder of web/');
    process.exit(2);
}
const editorDir = join(dirname(fileURLToPath(import.meta.url)), '..', 'editor');
try {
    const server = await serve({ editorDir, buildDir, port });
    console.log(`The editor is at http://127.0.0.1:${server.address().port}/  (Ctrl-C ends it)`);
    const stop = () => {
        server.closeAllConnections();
        server.close(() => process.exit(0));
    };
    process.on('SIGINT', stop);
    process.on('SIGTERM', stop);
} catch (error) {
    console.error(`cannot serve on 127.0.0.1:${port}: ${error.message}`);
    process.exit(1);
}
