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
