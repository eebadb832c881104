// The editor's web server: static files on 127.0.0.1 only. The page comes
// from web/editor/, the engine package from the build's web/package/ (as
// /engine/) and the gallery's examples from the build (/examples.json).
// Nothing else is served, and every response forbids loading from anywhere
// but this address.
//
// Whatever a request holds, it gets an answer and the server goes on: GET
// and HEAD only (405 otherwise), a target that is not a plain path is 400,
// and a file is served only where its real path, every symbolic link
// followed, lies inside the real path of its root.
import { createReadStream } from 'node:fs';
import { open, realpath } from 'node:fs/promises';
import { createServer } from 'node:http';
import { extname, join, resolve, sep } from 'node:path';

const TYPES = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript; charset=utf-8',
    '.css': 'text/css; charset=utf-8',
    '.json': 'application/json; charset=utf-8',
    '.png': 'image/png',
    '.svg': 'image/svg+xml',
    '.wasm': 'application/wasm',
};

const SECURITY = {
    'Content-Security-Policy': "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; " +
        "worker-src 'self'; img-src 'self' data: blob:; connect-src 'self' data:; style-src 'self'; " +
        "object-src 'none'; base-uri 'none'; form-action 'none'",
    'X-Content-Type-Options': 'nosniff',
    'Cache-Control': 'no-cache',
};

const METHODS = new Set(['GET', 'HEAD']);

class Refusal {
    constructor(status, text) {
        this.status = status;
        this.text = text;
    }
}

const BAD_REQUEST = new Refusal(400, 'bad request\n');
const NOT_FOUND = new Refusal(404, 'not found\n');

// The decoded path of an origin-form target ("/a/b", the query dropped),
// or a refusal: anything else, bytes that do not decode, a NUL, and the
// segments "." and ".." (a browser removes them before it asks).
function targetPath(target) {
    if (typeof target !== 'string' || !target.startsWith('/')) {
        return BAD_REQUEST;
    }
    const query = target.search(/[?#]/);
    let path;
    try {
        path = decodeURIComponent(query < 0 ? target : target.slice(0, query));
    } catch {
        return BAD_REQUEST;
    }
    if (path.includes('\0') || path.split('/').some((segment) => segment === '.' || segment === '..')) {
        return BAD_REQUEST;
    }
    return path === '/' ? '/index.html' : path;
}

// The root that serves path and the file's name under it, or null: a
// prefix ending in '/' serves a folder, any other names one file.
function placeOf(roots, path) {
    for (const [prefix, root] of roots) {
        if (prefix.endsWith('/') ? path.startsWith(prefix) : path === prefix) {
            return { root, file: prefix.endsWith('/') ? join(root, path.slice(prefix.length)) : root };
        }
    }
    return null;
}

// An open file inside its root with its size, or a refusal. Both paths are
// resolved to their real ones, so a link out of a served folder (or a name
// under a file) is not found; the file itself must be a regular file.
async function openServed(roots, path) {
    const place = placeOf(roots, path);
    if (place === null) {
        return NOT_FOUND;
    }
    let real;
    let realRoot;
    try {
        [real, realRoot] = await Promise.all([realpath(place.file), realpath(place.root)]);
    } catch {
        return NOT_FOUND;
    }
    const inside = place.file === place.root ? real === realRoot : real.startsWith(realRoot + sep);
    if (!inside) {
        return NOT_FOUND;
    }
    let handle;
    try {
        handle = await open(real, 'r');
        const stat = await handle.stat();
        if (stat.isFile()) {
            return { handle, size: stat.size, type: TYPES[extname(real)] ?? 'application/octet-stream' };
        }
    } catch {
        // Gone or unreadable since the real path was found: not found.
    }
    await handle?.close().catch(() => {});
    return NOT_FOUND;
}

function refuse(response, refusal, headers = {}) {
    response.writeHead(refusal.status, {
        'Content-Type': 'text/plain; charset=utf-8',
        'Content-Length': Buffer.byteLength(refusal.text),
        ...SECURITY,
        ...headers,
    });
    response.end(refusal.text);
}

async function answer(roots, request, response) {
    if (!METHODS.has(request.method)) {
        refuse(response, new Refusal(405, 'method not allowed\n'), { Allow: 'GET, HEAD' });
        return;
    }
    const path = targetPath(request.url);
    if (path instanceof Refusal) {
        refuse(response, path);
        return;
    }
    const served = await openServed(roots, path);
    if (served instanceof Refusal) {
        refuse(response, served);
        return;
    }
    response.writeHead(200, { 'Content-Type': served.type, 'Content-Length': served.size, ...SECURITY });
    if (request.method === 'HEAD') {
        await served.handle.close();
        response.end();
        return;
    }
    const stream = createReadStream(null, { fd: served.handle, autoClose: true });
    stream.on('error', () => response.destroy());
    stream.pipe(response);
}

// The editor's port unless another is asked for.
export const EDITOR_PORT = 8040;

// Starts the server; resolves to the http.Server once it listens.
export function serve({ editorDir, buildDir, port = EDITOR_PORT, host = '127.0.0.1' }) {
    const roots = [
        ['/engine/', resolve(buildDir, 'package')],
        ['/examples.json', resolve(buildDir, 'examples.json')],
        ['/', resolve(editorDir)],
    ];
    const server = createServer((request, response) => {
        answer(roots, request, response).catch(() => {
            // A fault of this server's own: the request still gets an answer.
            if (!response.headersSent) {
                refuse(response, new Refusal(500, 'server error\n'));
            } else {
                response.destroy();
            }
        });
    });
    // CONNECT does not reach the request handler; it is refused as the
    // other methods are.
    server.on('connect', (request, socket) => {
        socket.on('error', () => socket.destroy());
        socket.end('HTTP/1.1 405 Method Not Allowed\r\nAllow: GET, HEAD\r\nConnection: close\r\n' +
                   'Content-Length: 0\r\n\r\n');
    });
    // What the HTTP parser refuses (a malformed request line or header):
    // 400 where the socket can still take it, and the connection ends.
    server.on('clientError', (error, socket) => {
        if (socket.writable && !socket.writableEnded) {
            const status = error.code === 'HPE_HEADER_OVERFLOW' ? '431 Request Header Fields Too Large'
                : '400 Bad Request';
            socket.end(`HTTP/1.1 ${status}\r\nConnection: close\r\nContent-Length: 0\r\n\r\n`);
        } else {
            socket.destroy();
        }
    });
    return new Promise((resolvePromise, reject) => {
        server.once('error', reject);
        server.listen(port, host, () => resolvePromise(server));
    });
}
