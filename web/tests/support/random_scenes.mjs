// Random scenes for the tests, from a seed: every kind, listed or not, both
// modes and unlisted ones, negative radii and scales, and exponents that take
// the platform's pow as well as 0, 1 and 2. Written as scene text in the
// forms gradient_render reads (names and integers, literals with and without f).
function generator(seed) {
    let state = seed >>> 0;
    return () => {
        state = (state + 0x6d2b79f5) >>> 0;
        let t = state;
        t = Math.imul(t ^ (t >>> 15), t | 1);
        t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
        return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
    };
}

const KINDS = ['SOURCE_CONSTANT', 'SOURCE_POINT', 'SOURCE_POINT', 'SOURCE_HORIZONTAL', 'SOURCE_VERTICAL', '7', '-1'];
const MODES = ['BLEND_ADD', 'BLEND_ADD', 'BLEND_SUBTRACT', '2'];
const EXPONENTS = ['1.0f', '1', '2.0f', '0', '0.5f', '1.5f', '1.25', '-0.5f', '3e-1f', '2.7182817f'];
const SCALES = ['1.0f', '1', '0.75f', '-1.0f', '2.5', '1e-3f'];

// A scene of count sources around a picture of width x height.
export function randomScene(seed, count, width, height) {
    const random = generator(seed);
    const pick = (list) => list[Math.floor(random() * list.length)];
    const integer = (low, high) => low + Math.floor(random() * (high - low + 1));
    const lines = [`// random scene ${seed}`, 'source_list_init(&list);'];
    for (let i = 0; i < count; ++i) {
        const radius = integer(-Math.max(width, height), Math.max(width, height)) || 1;
        const fields = [pick(KINDS), pick(MODES), pick(SCALES), pick(EXPONENTS),
                        integer(-Math.round(width / 4), Math.round(width * 1.25)),
                        integer(-Math.round(height / 4), Math.round(height * 1.25)),
                        integer(-40, 300), integer(0, 255), integer(-20, 255), radius];
        lines.push(`source_list_add(&list, ${fields.join(', ')});`);
    }
    return lines.join('\n') + '\n';
}

// Values at the ends of their types: reaches beyond any picture, a radius
// without a magnitude, falloffs that overflow to infinity or come from 0 to
// a negative power, contributions beyond 32 bits.
export const EXTREME_SCENE = [
    'source_list_add(&list, SOURCE_POINT, BLEND_ADD, 3e38f, 30.0f, 100, 80, 255, 255, 255, 2147483647);',
    'source_list_add(&list, SOURCE_POINT, BLEND_SUBTRACT, 1.0f, -2.0f, 60, 40, 255, 0, 0, 500);',
    'source_list_add(&list, SOURCE_HORIZONTAL, BLEND_ADD, -3e38f, 1.0f, 0, 50, 2147483647, -2147483648, 7, 100);',
    'source_list_add(&list, SOURCE_VERTICAL, BLEND_ADD, 1.0f, 1.0f, -2147483648, 0, 255, 255, 0, -2147483648);',
    'source_list_add(&list, 7, BLEND_ADD, 1e-30f, 0.5f, 2147483647, -2147483648, 10, 20, 30, 1);',
    'source_list_add(&list, SOURCE_CONSTANT, 5, 1.0f, 1.0f, 140, 0, 255, 255, 255, 0);',
].join('\n') + '\n';
