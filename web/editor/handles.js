// The handles drawn over the picture (a point source's centre and its reach,
// a horizontal source's row, a vertical source's column), which one a pointer
// is on, and which sources reach a pixel, by the engine's own rules.
const SVG = 'http://www.w3.org/2000/svg';

export const POINT = 1;
export const HORIZONTAL = 2;
export const VERTICAL = 3;

// The reach as the engine stores it: the radius's magnitude; -2147483648 has
// none and never counts; a constant source's is 100.
function storedRadius(source) {
    if (source.kind === 0) {
        return 100;
    }
    return source.radius === -2147483648 ? source.radius : Math.abs(source.radius);
}

// The distance of pixel (px, py) from the source, in single precision, as the
// engine takes it: 32-bit differences, a point source's squares and root in
// double precision.
function distance(source, px, py) {
    switch (source.kind) {
    case 0: {
        // x holds the level in the call and 100 - level once stored.
        return source.x >= 0 && source.x <= 100 ? 100 - source.x : 100;
    }
    case POINT: {
        const dx = Math.fround((source.x - px) | 0);
        const dy = Math.fround((source.y - py) | 0);
        return Math.fround(Math.sqrt(dx * dx + dy * dy));
    }
    case HORIZONTAL:
        return Math.fround(Math.abs((source.y - py) | 0));
    case VERTICAL:
        return Math.fround(Math.abs((source.x - px) | 0));
    default:
        return 0;
    }
}

// Whether the source counts at pixel (px, py): a radius not 0 and at least
// the distance.
export function reaches(source, px, py) {
    const radius = storedRadius(source);
    return radius !== 0 && radius >= distance(source, px, py);
}

function element(name, attributes) {
    const node = document.createElementNS(SVG, name);
    for (const [key, value] of Object.entries(attributes)) {
        node.setAttribute(key, value);
    }
    return node;
}

// Draws the handles of the sources listed in indices (a hidden source has
// none); size is a handle's half size in picture pixels.
export function drawHandles(svg, sources, hidden, indices, selected, width, height, size) {
    svg.replaceChildren();
    svg.setAttribute('viewBox', `0 0 ${width} ${height}`);
    for (const i of indices) {
        const source = sources[i];
        if (hidden[i]) {
            continue;
        }
        const shapes = [];
        if (source.kind === POINT) {
            shapes.push(['circle', { cx: source.x + 0.5, cy: source.y + 0.5, r: size }]);
            const reach = Math.abs(source.radius);
            if (reach > 0 && reach < 1e6) {
                shapes.push(['circle', { cx: source.x + 0.5, cy: source.y + 0.5, r: reach }]);
            }
        } else if (source.kind === HORIZONTAL) {
            shapes.push(['line', { x1: -1e6, x2: 1e6, y1: source.y + 0.5, y2: source.y + 0.5 }]);
        } else if (source.kind === VERTICAL) {
            shapes.push(['line', { y1: -1e6, y2: 1e6, x1: source.x + 0.5, x2: source.x + 0.5 }]);
        }
        for (const [name, attributes] of shapes) {
            svg.append(element(name, { ...attributes, class: 'shadow' }));
            svg.append(element(name, { ...attributes, class: i === selected ? 'selected' : '' }));
        }
    }
}

// The handle under picture point (x, y) within tolerance, preferring the
// selected source: { index, handle: 'centre' | 'reach' }, or null.
export function handleAt(sources, hidden, indices, selected, x, y, tolerance) {
    const order = [...indices].reverse();
    if (indices.includes(selected)) {
        order.unshift(selected);
    }
    for (const i of order) {
        const source = sources[i];
        if (hidden[i]) {
            continue;
        }
        const dx = x - (source.x + 0.5);
        const dy = y - (source.y + 0.5);
        if (source.kind === POINT) {
            const d = Math.hypot(dx, dy);
            if (d <= tolerance) {
                return { index: i, handle: 'centre' };
            }
            if (source.radius !== 0 && Math.abs(d - Math.abs(source.radius)) <= tolerance) {
                return { index: i, handle: 'reach' };
            }
        } else if (source.kind === HORIZONTAL && Math.abs(dy) <= tolerance) {
            return { index: i, handle: 'centre' };
        } else if (source.kind === VERTICAL && Math.abs(dx) <= tolerance) {
            return { index: i, handle: 'centre' };
        }
    }
    return null;
}

// Whether the source has a handle to drag.
export function hasHandle(source) {
    return source.kind === POINT || source.kind === HORIZONTAL || source.kind === VERTICAL;
}
