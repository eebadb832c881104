// The editor's server as scripts/editor runs it (web/server/main.mjs, its
// own process), over a build folder made for the test, and requests to it
// as raw bytes on a socket, so that nothing in between tidies them. Every
// wait is bounded; the server ends by its pid.
import { spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { connect } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const SERVER = join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'server', 'main.mjs');

// Bytes that no answer may hold: the content of the files outside the roots.
export const SECRET = 'secret-outside-the-roots-7f3a';

// A folder holding a build folder (package/ with a file, a link inside it
// and links out of it; examples.json) and, beside the build folder, the
// secret file that links and dot segments would reach.
export function makeBuild() {
    const top = mkdtempSync(join(tmpdir(), 'gradient-server-'));
    const build = join(top, 'build');
    const pkg = join(build, 'package');
    mkdirSync(pkg, { recursive: true });
    writeFileSync(join(top, 'secret.txt'), SECRET);
    mkdirSync(join(top, 'outside'));
    writeFileSync(join(top, 'outside', 'index.js'), SECRET);
    writeFileSync(join(pkg, 'index.js'), 'export const served = true;\n');
    writeFileSync(join(build, 'examples.json'), '[]\n');
    symlinkSync('index.js', join(pkg, 'alias.js'));
    symlinkSync(join(top, 'secret.txt'), join(pkg, 'escape.js'));
    symlinkSync('../../secret.txt', join(pkg, 'relative.js'));
    symlinkSync(join(top, 'outside'), join(pkg, 'folder'));
    return { top, build, remove: () => rmSync(top, { recursive: true, force: true }) };
}

function withTimeout(promise, ms, what) {
    let timer;
    const timeout = new Promise((_, reject) => {
        timer = setTimeout(() => reject(new Error(`${what}: no answer within ${ms} ms`)), ms);
    });
    return Promise.race([promise, timeout]).finally(() => clearTimeout(timer));
}

// Starts the server on a free port; resolves to { port, pid, alive(), stop() }.
export async function startServer(build) {
    const child = spawn(process.execPath, [SERVER, '--build', build, '--port', '0'],
                        { stdio: ['ignore', 'pipe', 'pipe'] });
    let output = '';
    let exited = null;
    const exit = new Promise((resolve) => child.once('exit', (code, signal) => {
        exited = { code, signal };
        resolve(exited);
    }));
    child.stderr.on('data', (chunk) => { output += chunk; });
    const port = await withTimeout(new Promise((resolve, reject) => {
        child.stdout.on('data', (chunk) => {
            output += chunk;
            const found = /127\.0\.0\.1:(\d+)\//.exec(output);
            if (found) {
                resolve(Number(found[1]));
            }
        });
        exit.then(() => reject(new Error(`the server ended before it listened: ${output}`)));
    }), 10000, 'the server starting');
    return {
        port,
        pid: child.pid,
        output: () => output,
        alive: () => exited === null,
        async stop() {
            if (exited === null) {
                process.kill(child.pid, 'SIGTERM');
                await withTimeout(exit, 5000, 'the server ending').catch(() => {
                    process.kill(child.pid, 'SIGKILL');
                    return exit;
                });
            }
            return exited;
        },
    };
}

// Sends bytes and reads until the server closes the connection or the head
// and Content-Length bytes of one answer have come; resolves to
// { status, headers, body } (status 0 when nothing came back).
export function rawRequest(port, bytes, ms = 5000) {
    return withTimeout(new Promise((resolve, reject) => {
        const socket = connect({ host: '127.0.0.1', port });
        const chunks = [];
        let settled = false;
        const finish = () => {
            if (settled) {
                return;
            }
            settled = true;
            socket.destroy();
            resolve(parseAnswer(Buffer.concat(chunks)));
        };
        socket.on('connect', () => socket.write(bytes));
        socket.on('data', (chunk) => {
            chunks.push(chunk);
            const answer = parseAnswer(Buffer.concat(chunks));
            if (answer.complete) {
                finish();
            }
        });
        socket.on('end', finish);
        socket.on('close', finish);
        socket.on('error', (error) => {
            // A reset after the answer came is the server closing a
            // connection it refused; before any answer, a fault.
            if (chunks.length > 0) {
                finish();
            } else if (!settled) {
                settled = true;
                reject(error);
            }
        });
    }), ms, `the answer to ${JSON.stringify(String(bytes).slice(0, 80))}`);
}

function parseAnswer(buffer) {
    const end = buffer.indexOf('\r\n\r\n');
    if (end < 0) {
        return { status: 0, headers: {}, body: Buffer.alloc(0), complete: false };
    }
    const lines = buffer.subarray(0, end).toString('latin1').split('\r\n');
    const status = Number(/^HTTP\/1\.[01] (\d{3})/.exec(lines[0])?.[1] ?? 0);
    const headers = {};
    for (const line of lines.slice(1)) {
        const colon = line.indexOf(':');
        headers[line.slice(0, colon).trim().toLowerCase()] = line.slice(colon + 1).trim();
    }
    const body = buffer.subarray(end + 4);
    const length = Number(headers['content-length'] ?? NaN);
    return { status, headers, body, complete: Number.isFinite(length) && body.length >= length };
}

// A request line, a Host header and Connection: close (so that the end of
// the answer is the end of the connection), as bytes.
export function request(method, target, extra = '') {
    return Buffer.concat([Buffer.from(method, 'latin1'), Buffer.from(' '), Buffer.isBuffer(target) ? target
        : Buffer.from(target, 'latin1'), Buffer.from(` HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n${extra}\r\n`, 'latin1')]);
}
