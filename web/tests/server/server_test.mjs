// The editor's server under hostile requests: every target, however odd, is
// answered with a 4xx and the server goes on; only GET and HEAD are
// allowed; no file outside its root is served, through dot segments or
// symbolic links; scripts/editor refuses a port outside 1-65535 however
// long its digits.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { dirname, join } from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { SECRET, makeBuild, rawRequest, request, startServer } from './harness.mjs';

const ROOT = join(dirname(fileURLToPath(import.meta.url)), '..', '..', '..');

let build;
let server;

before(async () => {
    build = makeBuild();
    server = await startServer(build.build);
});

after(async () => {
    await server?.stop();
    build?.remove();
});

async function get(target, method = 'GET') {
    return rawRequest(server.port, request(method, target));
}

async function assertStillServing() {
    assert.ok(server.alive(), `the server ended: ${server.output()}`);
    const page = await get('/');
    assert.equal(page.status, 200);
}

test('every odd request target gets its 4xx and the server goes on', async () => {
    const cases = [
        ['///', 404],
        ['//', 404],
        ['//127.0.0.1/index.html', 404],
        ['/\\..\\..\\secret.txt', 404],
        ['http://127.0.0.1/index.html', 400],
        ['*', 400],
        ['index.html', 400],
        ['/%', 400],
        ['/%zz', 400],
        ['/%C0%AF', 400],
        ['/index.html%00', 400],
        ['/./index.html', 400],
        ['/engine/../../secret.txt', 400],
        ['/engine/%2e%2e/%2e%2e/secret.txt', 400],
        ['/engine/..%2f..%2fsecret.txt', 400],
        ['/examples.json/x', 404],
        ['/engine/index.js/', 404],
        ['/engine/', 404],
        ['/nothing-here', 404],
        ['/' + 'a'.repeat(255), 404],
        ['/' + 'a/'.repeat(2000), 404],
        ['/' + 'x'.repeat(20000), 431],
        ['/\x7f', 400],
        ['/a\x01b', 400],
        [Buffer.from([0x2f, 0xff, 0xfe]), 400],
    ];
    for (const [target, status] of cases) {
        const answer = await get(target);
        assert.equal(answer.status, status, `GET ${JSON.stringify(String(target).slice(0, 60))}`);
        assert.ok(!answer.body.includes(SECRET));
        await assertStillServing();
    }
});

test('requests the parser refuses get 400 and the server goes on', async () => {
    const cases = [
        'GET / HTTP/1.1\r\nHost: x\r\nContent-Length: -1\r\n\r\n',
        'GET / HTTP/9.9\r\nHost: x\r\n\r\n',
        'G ET / HTTP/1.1\r\n\r\n',
        '\x00\x01\x02\r\n\r\n',
        'GET / HTTP/1.1\r\nBad Header\r\n\r\n',
        'GET / HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n',
    ];
    for (const bytes of cases) {
        const answer = await rawRequest(server.port, Buffer.from(bytes, 'latin1'));
        assert.equal(answer.status, 400, JSON.stringify(bytes));
        await assertStillServing();
    }
});

test('only GET and HEAD are allowed: 405 with Allow', async () => {
    for (const method of ['POST', 'PUT', 'DELETE', 'OPTIONS', 'PATCH', 'TRACE', 'CONNECT']) {
        for (const target of ['/', '/index.html', '/nothing-here']) {
            const answer = await get(target, method);
            assert.equal(answer.status, 405, `${method} ${target}`);
            assert.equal(answer.headers.allow, 'GET, HEAD');
        }
    }
    const head = await get('/engine/index.js', 'HEAD');
    assert.equal(head.status, 200);
    assert.equal(head.headers['content-length'], String('export const served = true;\n'.length));
    assert.equal(head.body.length, 0);
    await assertStillServing();
});

test('files inside their roots are served, links out of them are not', async () => {
    const inside = [
        ['/engine/index.js', 'export const served = true;\n'],
        ['/engine/alias.js', 'export const served = true;\n'],
        ['/examples.json', '[]\n'],
    ];
    for (const [target, body] of inside) {
        const answer = await get(target);
        assert.equal(answer.status, 200, target);
        assert.equal(answer.body.toString(), body);
        assert.match(answer.headers['content-security-policy'], /default-src 'self'/);
    }
    for (const target of ['/engine/escape.js', '/engine/relative.js', '/engine/folder/index.js', '/engine/folder/']) {
        const answer = await get(target);
        assert.equal(answer.status, 404, target);
        assert.ok(!answer.body.includes(SECRET), target);
    }
});

test('scripts/editor refuses a port outside 1-65535 before it builds anything', () => {
    for (const port of ['99999999999999999999', '18446744073709551617', '0', '000', '65536', '-1', '80a', '']) {
        const run = spawnSync('bash', [join(ROOT, 'scripts', 'editor'), '--port', port], { encoding: 'utf8', timeout: 10000 });
        assert.equal(run.status, 2, `--port ${JSON.stringify(port)}: ${run.stderr}`);
        assert.match(run.stderr, /from 1 to 65535/);
    }
    const help = spawnSync('bash', [join(ROOT, 'scripts', 'editor'), '--help'], { encoding: 'utf8', timeout: 10000 });
    assert.match(help.stdout, /N from 1 to 65535/);
});
