// A bounded fuzz of the editor's server: for SECONDS (default 30), requests
// whose method, target and headers are random bytes or random mixes of the
// pieces that reach files (dot segments, escapes, links out of the folder,
// the roots' names), each on its own connection. Every request must be
// answered, within 5 s, by a status the server gives (200, 400, 404, 405,
// 431) and never with the bytes of a file outside the roots, and the server
// must answer GET / after every batch. A failure prints the request and
// ends with status 1. Usage: node request_fuzz.mjs [SECONDS] [SEED]
import { SECRET, makeBuild, rawRequest, startServer } from './harness.mjs';

const seconds = Number(process.argv[2] ?? 30);
let seed = Number(process.argv[3] ?? Date.now() % 2147483647) >>> 0 || 1;

// xorshift32: a run is repeated by its seed.
function random() {
    seed ^= seed << 13;
    seed >>>= 0;
    seed ^= seed >>> 17;
    seed ^= seed << 5;
    seed >>>= 0;
    return seed / 4294967296;
}
const below = (n) => Math.floor(random() * n);
const pick = (list) => list[below(list.length)];

const PIECES = ['/', '//', '.', '..', '%2e', '%2E%2e', '%2f', '%2F', '%5c', '\\', '%00', '%', '%zz', '%c0%af',
                '?', '#', ';', 'engine', 'engine/', 'examples.json', 'index.html', 'index.js', 'alias.js',
                'escape.js', 'relative.js', 'folder', 'secret.txt', 'outside', '~', ' ', '\t', '\x7f', '\xff',
                'http://127.0.0.1', '*', 'a'.repeat(300)];
const METHODS = ['GET', 'GET', 'GET', 'HEAD', 'POST', 'PUT', 'DELETE', 'OPTIONS', 'CONNECT', 'TRACE', 'get', 'BREW'];
const STATUSES = new Set([200, 400, 404, 405, 431]);

function randomBytes(length) {
    return Buffer.from(Array.from({ length }, () => below(256)));
}

function randomTarget() {
    switch (below(4)) {
    case 0:
        return randomBytes(below(40));
    case 1:
        return Buffer.concat([Buffer.from('/'), randomBytes(below(40))]);
    default: {
        const pieces = Array.from({ length: 1 + below(10) }, () => pick(PIECES));
        return Buffer.from((random() < 0.8 ? '/' : '') + pieces.join(''), 'latin1');
    }
    }
}

function randomRequest() {
    const method = random() < 0.9 ? Buffer.from(pick(METHODS)) : randomBytes(1 + below(8));
    const headers = ['Host: 127.0.0.1'];
    for (let i = below(3); i > 0; --i) {
        headers.push(random() < 0.5 ? `X-${below(1000)}: ${randomBytes(below(20)).toString('latin1')}`
                                    : randomBytes(below(30)).toString('latin1'));
    }
    headers.push('Connection: close');
    const version = random() < 0.9 ? 'HTTP/1.1' : pick(['HTTP/1.0', 'HTTP/2', 'HTTP/1.1x', '']);
    return Buffer.concat([method, Buffer.from(' '), randomTarget(),
                          Buffer.from(` ${version}\r\n${headers.join('\r\n')}\r\n\r\n`, 'latin1')]);
}

const build = makeBuild();
const server = await startServer(build.build);
const firstSeed = seed;
let requests = 0;
let failure = null;
const end = Date.now() + seconds * 1000;
try {
    while (Date.now() < end && failure === null) {
        const batch = Array.from({ length: 8 }, randomRequest);
        const answers = await Promise.all(batch.map((bytes) => rawRequest(server.port, bytes).catch((error) => error)));
        answers.forEach((answer, i) => {
            if (failure !== null) {
                return;
            }
            if (answer instanceof Error) {
                failure = `${answer.message}`;
            } else if (!STATUSES.has(answer.status)) {
                failure = `status ${answer.status}`;
            } else if (answer.body.includes(SECRET)) {
                failure = 'the answer holds a file outside the roots';
            }
            if (failure !== null) {
                failure += ` for ${JSON.stringify(batch[i].toString('latin1'))}`;
            }
        });
        requests += batch.length;
        if (failure === null) {
            const page = await rawRequest(server.port, Buffer.from('GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n'))
                .catch((error) => ({ status: error.message }));
            if (!server.alive() || page.status !== 200) {
                failure = `the server stopped answering (GET / gave ${page.status}) after ${requests} requests: ${server.output()}`;
            }
        }
    }
} finally {
    await server.stop();
    build.remove();
}
if (failure !== null) {
    console.log(`request fuzz (seed ${firstSeed}) failed: ${failure}`);
    process.exit(1);
}
console.log(`request fuzz (seed ${firstSeed}): ${requests} requests in ${seconds} s, each answered, none outside the roots`);
