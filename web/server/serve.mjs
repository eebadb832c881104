// The editor's web server: static files on 127.0.0.1 only. The page comes
// from web/editor/, the engine package from the build's web/package/ (as
// /engine/) and the gallery's examples from the build (/examples.json).
// Nothing else is served, and every response forbids loading from anywhere
// but this address.
import { createReadStream, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join, normalize, resolve } from 'node:path';

const TYPES = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript; charset=utf-8',
    '.css': 'text/css; charset=utf-8',
    '.json': 'application/json; charset=utf-8',
    '.png': 'image/png',
    '.svg': 'image/svg+xml',
};

const SECURITY = {
    'Content-Security-Policy': "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; " +
        "worker-src 'self'; img-src 'self' data: blob:; connect-src 'self' data:; style-src 'self'; " +
        "object-src 'none'; base-uri 'none'; form-action 'none'",
    'X-Content-Type-Options': 'nosniff',
    'Cache-Control': 'no-cache',
};

// Maps a URL path to a file inside one of the roots, or null.
function fileFor(roots, urlPath) {
    let path;
    try {
        path = decodeURIComponent(urlPath);
    } catch {
        return null;
    }
    if (path.includes('\0')) {
        return null;
    }
    if (path === '/') {
        path = '/index.html';
    }
    for (const [prefix, root] of roots) {
        if (prefix.endsWith('/') ? path.startsWith(prefix) : path === prefix) {
            const rest = prefix.endsWith('/') ? path.slice(prefix.length) : '';
            const file = normalize(join(root, rest));
            if (file === root || file.startsWith(root.endsWith('/') ? root : root + '/')) {
                return file;
            }
            return null;
        }
    }
    return null;
}

// Starts the server; resolves to the http.Server once it listens.
export function serve({ editorDir, buildDir, port = 8040, host = '127.0.0.1' }) {
    const roots = [
        ['/engine/', resolve(buildDir, 'package')],
        ['/examples.json', resolve(buildDir, 'examples.json')],
        ['/', resolve(editorDir)],
    ];
    const server = createServer((request, response) => {
        const url = new URL(request.url, 'http://localhost');
        const file = request.method === 'GET' || request.method === 'HEAD' ? fileFor(roots, url.pathname) : null;
        let size = -1;
        try {
            const stat = file ? statSync(file) : null;
            size = stat && stat.isFile() ? stat.size : -1;
        } catch {
            size = -1;
        }
        if (size < 0) {
            response.writeHead(404, { 'Content-Type': 'text/plain; charset=utf-8', ...SECURITY });
            response.end('not found\n');
            return;
        }
        response.writeHead(200, {
            'Content-Type': TYPES[extname(file)] ?? 'application/octet-stream',
            'Content-Length': size,
            ...SECURITY,
        });
        if (request.method === 'HEAD') {
            response.end();
        } else {
            createReadStream(file).pipe(response);
        }
    });
    return new Promise((resolvePromise, reject) => {
        server.once('error', reject);
        server.listen(port, host, () => resolvePromise(server));
    });
}
