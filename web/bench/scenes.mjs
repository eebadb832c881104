// The benchmark's scenes: 16 sources of every kind at 1920 x 1080,
// exponents that need pow among them; the last point source (radius 550,
// exponent 0.5) is the one dragged. doubled() gives the same scene at
// 3840 x 2160.
export const bigScene = [
    'SOURCE_CONSTANT, BLEND_ADD, 1.0f, 1.0f, 20, 0, 40, 40, 60, 0',
    'SOURCE_HORIZONTAL, BLEND_ADD, 1.0f, 1.0f, 0, 300, 200, 60, 40, 250',
    'SOURCE_HORIZONTAL, BLEND_SUBTRACT, 1.0f, 2.0f, 0, 900, 80, 80, 0, 200',
    'SOURCE_VERTICAL, BLEND_ADD, 1.0f, 1.0f, 500, 0, 0, 120, 200, 300',
    'SOURCE_VERTICAL, BLEND_ADD, 0.5f, 1.5f, 1500, 0, 120, 0, 160, 260',
    ...Array.from({ length: 11 }, (_, i) => `SOURCE_POINT, ${i % 3 === 2 ? 'BLEND_SUBTRACT' : 'BLEND_ADD'}, 1.0f, ${['1.0f', '1.5f', '0.5f', '2.0f'][i % 4]}, ` +
        `${160 + 150 * i}, ${200 + 60 * i}, ${(70 * i) % 256}, ${(130 + 40 * i) % 256}, ${(220 - 20 * i + 256) % 256}, ${300 + 25 * i}`),
].map((args) => `source_list_add(&list, ${args});`).join('\n') + '\n';

// Every place and reach twice as large (the level of a constant stays).
export function doubled(text) {
    return text.replace(/source_list_add\(&list, (\w+), (\w+), ([^,]+), ([^,]+), (-?\d+), (-?\d+), (\d+), (\d+), (\d+), (-?\d+)\);/g,
                        (_, kind, mode, scale, exponent, x, y, r, g, b, radius) =>
                            `source_list_add(&list, ${kind}, ${mode}, ${scale}, ${exponent}, ${kind === 'SOURCE_CONSTANT' ? x : 2 * x}, ` +
                            `${2 * y}, ${r}, ${g}, ${b}, ${2 * radius});`);
}

// A scene as designers make them, drawn by random() (from 0 to 1): a
// constant ground, light or dark, and 4 to 8 soft point sources whose reach
// is a quarter to the whole of the picture's diagonal, some subtracting,
// about half with the scale tied to the radius (scale = radius^(1 -
// exponent), fading to zero at the reach). The last source is the one a drag
// takes: it adds, near the middle, and no other centre is near it.
export function designerScene(random, width, height) {
    const integer = (low, high) => low + Math.floor(random() * (high - low + 1));
    const diagonal = Math.hypot(width, height);
    const ground = random() < 0.5 ? integer(0, 40) : integer(190, 255);
    const lines = [`SOURCE_CONSTANT, BLEND_ADD, 1.0f, 1.0f, 0, 0, ${ground}, ${ground}, ${ground}, 1`];
    const count = integer(4, 8);
    const dragged = { x: integer(width * 0.4, width * 0.6), y: integer(height * 0.4, height * 0.6) };
    const float = (value) => `${Math.fround(value).toPrecision(9)}f`;
    for (let i = 0; i < count; ++i) {
        const last = i === count - 1;
        let place = dragged;
        while (!last && Math.hypot(place.x - dragged.x, place.y - dragged.y) < 60) {
            place = { x: integer(0, width - 1), y: integer(0, height - 1) };
        }
        const exponent = [0.5, 0.75, 1, 1.5, 2, 3][integer(0, 5)];
        const radius = integer(Math.ceil(diagonal / 4), Math.floor(diagonal));
        const scale = random() < 0.5 ? radius ** (1 - exponent) : 1;
        const mode = !last && random() < 0.3 ? 'BLEND_SUBTRACT' : 'BLEND_ADD';
        lines.push(`SOURCE_POINT, ${mode}, ${float(scale)}, ${float(exponent)}, ${place.x}, ${place.y}, ` +
                   `${integer(0, 255)}, ${integer(0, 255)}, ${integer(0, 255)}, ${radius}`);
    }
    return lines.map((args) => `source_list_add(&list, ${args});`).join('\n') + '\n';
}
