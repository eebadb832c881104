// Scene text written from sources, in the syntax gradient_render reads, and
// the same calls as a complete C function. Every value reads back as itself:
// a float is written with the fewest digits that give it back, with an f, as a
// C compiler rounds such a literal straight to single precision.

export const KIND_NAMES = ['SOURCE_CONSTANT', 'SOURCE_POINT', 'SOURCE_HORIZONTAL', 'SOURCE_VERTICAL'];
export const MODE_NAMES = ['BLEND_ADD', 'BLEND_SUBTRACT'];

const floatBits = new Float32Array(1);
const intBits = new Uint32Array(floatBits.buffer);

function floatFromBits(bits) {
    intBits[0] = bits;
    return floatBits[0];
}

// Whether the double d lies exactly halfway between two floats: then
// rounding the decimal straight to a float (as strtof does) may go the other
// way than rounding its double.
function isFloatMidpoint(d) {
    const f = Math.fround(d);
    if (f === d || !Number.isFinite(f)) {
        return false;
    }
    floatBits[0] = f;
    const toward = floatFromBits(intBits[0] + (Math.abs(d) > Math.abs(f) ? 1 : -1));
    return d - f === toward - d;
}

// A float value as a C literal with f: the shortest decimal that reads back
// as the same float, never halfway between two floats.
export function formatFloat(value) {
    if (Object.is(value, -0)) {
        return '-0.0f';
    }
    if (!Number.isFinite(value)) {
        throw new RangeError(`${value} has no literal in a scene`);
    }
    let digits = '';
    for (let precision = 1; precision <= 9; ++precision) {
        digits = value.toPrecision(precision);
        const read = Number(digits);
        if (Math.fround(read) === value && !isFloatMidpoint(read)) {
            break;
        }
    }
    return `${decimalText(Number(digits))}f`;
}

// A number's shortest digits as people write them: plain from 0.00001 to
// below 10^12 ("40.0", "0.25"), else with an exponent ("1e38", "2.5e-7").
// Either form has a point or an exponent, as a literal with f needs.
function decimalText(value) {
    const [mantissa, power] = value.toExponential().split('e');
    const exponent = Number(power);
    const sign = mantissa.startsWith('-') ? '-' : '';
    const digits = mantissa.replace('-', '').replace('.', '');
    if (exponent < -5 || exponent >= 12) {
        return `${sign}${digits[0]}${digits.length > 1 ? `.${digits.slice(1)}` : ''}e${exponent}`;
    }
    if (exponent < 0) {
        return `${sign}0.${'0'.repeat(-exponent - 1)}${digits}`;
    }
    const whole = digits.slice(0, exponent + 1).padEnd(exponent + 1, '0');
    return `${sign}${whole}.${digits.slice(exponent + 1) || '0'}`;
}

function enumerator(names, value) {
    return names[value] ?? String(value);
}

// The arguments after the list, as a call writes them.
export function callArguments(source) {
    return [enumerator(KIND_NAMES, source.kind), enumerator(MODE_NAMES, source.mode),
            formatFloat(source.scale), formatFloat(source.exponent),
            source.x, source.y, source.red, source.green, source.blue, source.radius].join(', ');
}

// The scene file of the sources: source_list_init and one call a source.
export function sceneText(sources) {
    const lines = ['source_list_init(&list);'];
    for (const source of sources) {
        lines.push(`source_list_add(&list, ${callArguments(source)});`);
    }
    return lines.join('\n') + '\n';
}

// A complete C function that builds the list with the same calls.
export function cFunction(sources, name = 'build_scene') {
    const body = sources.map((source) => `    source_list_add(list, ${callArguments(source)});`);
    return [
        '#include <gradient/core.h>',
        '',
        '// Builds the scene into list; returns 0, or -1 when a source cannot be',
        '// allocated (the list then holds the sources added before it).',
        `int32_t ${name}(GradientSourceList* list) {`,
        '    source_list_init(list);',
        ...body.map((line) => line.replace('source_list_add(', 'if (source_list_add(').replace(/;$/, ' != 0) {\n        return -1;\n    }')),
        '    return 0;',
        '}',
        '',
    ].join('\n');
}
