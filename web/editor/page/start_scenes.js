// Scenes a designer starts from, beside the law's gallery: a sunset, soft
// blobs, an aurora and a night sky, each made of smooth shapes and the
// law's sources, their colours set as seen on their ground, and written as
// any scene is (groups and shapes as comments).
import { BLEND_ADD, SOURCE_CONSTANT, SOURCE_HORIZONTAL, SOURCE_POINT, SOURCE_VERTICAL } from '../shared/kinds.js';
import { writeScene } from './groups.js';
import { solveSeen } from './seen_colour.js';
import { smoothMembers } from './smooth_falloff.js';
import { tiedScale } from './softness.js';

const WIDTH = 1920;
const HEIGHT = 1080;

const colour = (hex) => ({ red: parseInt(hex.slice(1, 3), 16), green: parseInt(hex.slice(3, 5), 16), blue: parseInt(hex.slice(5, 7), 16) });

// Each part: { smooth, kind, x, y, radius, seen, softness } or a plain law
// source { law: fields }; the first part is the ground.
const SCENES = [
    { name: 'sunset', title: 'Sunset', parts: [
        { law: { kind: SOURCE_CONSTANT, x: 100, ...colour('#1b1446') } },
        { smooth: true, kind: SOURCE_HORIZONTAL, y: 0, radius: 760, seen: '#2a2a7a' },
        { smooth: true, kind: SOURCE_HORIZONTAL, y: 1080, radius: 700, seen: '#ff8a3c' },
        { smooth: true, kind: SOURCE_HORIZONTAL, y: 760, radius: 260, seen: '#f0507a' },
        { smooth: true, kind: SOURCE_POINT, x: 1180, y: 780, radius: 420, seen: '#ffd27a' },
        { smooth: true, kind: SOURCE_POINT, x: 1180, y: 780, radius: 120, seen: '#fff4d6' },
    ] },
    { name: 'soft_blobs', title: 'Soft blobs', parts: [
        { law: { kind: SOURCE_CONSTANT, x: 100, ...colour('#f6f3f8') } },
        { smooth: true, kind: SOURCE_POINT, x: 560, y: 380, radius: 560, seen: '#ff8fc8' },
        { smooth: true, kind: SOURCE_POINT, x: 1380, y: 330, radius: 520, seen: '#7fb2ff' },
        { smooth: true, kind: SOURCE_POINT, x: 700, y: 820, radius: 480, seen: '#ffc59a' },
        { smooth: true, kind: SOURCE_POINT, x: 1460, y: 800, radius: 500, seen: '#7ff0f0' },
    ] },
    { name: 'aurora', title: 'Aurora', parts: [
        { law: { kind: SOURCE_CONSTANT, x: 100, ...colour('#050a1e') } },
        { smooth: true, kind: SOURCE_HORIZONTAL, y: 1080, radius: 500, seen: '#0c2440' },
        { smooth: true, kind: SOURCE_VERTICAL, x: 560, radius: 300, seen: '#2cff9a' },
        { smooth: true, kind: SOURCE_VERTICAL, x: 980, radius: 240, seen: '#19c8b4' },
        { smooth: true, kind: SOURCE_VERTICAL, x: 1400, radius: 320, seen: '#5ae68c' },
        { smooth: true, kind: SOURCE_HORIZONTAL, y: 0, radius: 420, seen: '#3c1e6e' },
    ] },
    { name: 'night_sky', title: 'Night sky', parts: [
        { law: { kind: SOURCE_CONSTANT, x: 100, ...colour('#070b24') } },
        { smooth: true, kind: SOURCE_HORIZONTAL, y: 1080, radius: 640, seen: '#24306a' },
        { smooth: true, kind: SOURCE_POINT, x: 1500, y: 260, radius: 360, seen: '#1c2a5a' },
        { smooth: true, kind: SOURCE_POINT, x: 1500, y: 260, radius: 70, seen: '#f4f0dc' },
        ...[[220, 140], [430, 320], [700, 90], [910, 260], [1180, 160], [300, 520], [820, 470], [1760, 520], [1040, 640], [1680, 80]]
            .map(([x, y], k) => ({ law: { kind: SOURCE_POINT, x, y, radius: 3 + (k % 3), ...colour('#ffffff') } })),
    ] },
];

export const START_SCENES = SCENES.map(({ name, title }) => ({ name, title, width: WIDTH, height: HEIGHT }));

// The text of a start scene: { text, width, height }. termAt and sourceAt
// are the engine's (smooth shapes, seen colours).
export function startScene(name, { write, termAt, sourceAt }) {
    const scene = SCENES.find((s) => s.name === name);
    const sources = [];
    let shapes = 0;
    const units = [];
    for (const part of scene.parts) {
        if (part.law) {
            const base = { mode: BLEND_ADD, scale: 1, exponent: 1, x: 0, y: 0, radius: 0, ...part.law };
            units.push({ indices: [sources.length], seen: part.seen });
            sources.push(base.kind === SOURCE_POINT ? { ...base, scale: tiedScale(base.radius, 1) ?? 1 } : base);
            continue;
        }
        shapes += 1;
        const members = smoothMembers({ kind: part.kind, mode: BLEND_ADD, x: part.x ?? 0, y: part.y ?? 0, red: 0, green: 0, blue: 0,
                                        radius: part.radius, exponent: part.softness ?? 1 }, termAt);
        units.push({ indices: members.map((_, k) => sources.length + k), seen: part.seen });
        sources.push(...members.map((m) => ({ ...m, smooth: shapes })));
    }
    // Each colour as seen at its place, on what is beneath it.
    // (Twice: a shape set later changes the ground of one set before.)
    let document = { sources, hidden: sources.map(() => false), width: WIDTH, height: HEIGHT };
    for (const { indices, seen } of [...units, ...units]) {
        if (seen) {
            const { changes } = solveSeen(document, indices, colour(seen), sourceAt);
            const next = [...document.sources];
            indices.forEach((i, k) => { next[i] = { ...next[i], ...changes[k] }; });
            document = { ...document, sources: next };
        }
    }
    return { text: writeScene(write, document.sources), width: WIDTH, height: HEIGHT, title: scene.title };
}
