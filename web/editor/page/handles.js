// Which handle a pointer is on, in the stage's pixels (a handle keeps its
// size on screen at any zoom): a point source's centre or its ring (the
// reach), a horizontal source's row, a vertical source's column. The nearest
// wins when several are within reach of the pointer, and of equally near
// ones the last listed. A ring is a handle only where it is drawn. Where the
// pointer is coarse (a finger) a handle reaches twice as far, a target of at
// least 24 px.
import { movesX, movesY } from '../shared/kinds.js';
import { reachOf } from '../shared/source_reach.js';

export const TOLERANCE = 8;
const COARSE_TOLERANCE = 12;

const tolerance = () => (globalThis.matchMedia?.('(pointer: coarse)').matches ? COARSE_TOLERANCE : TOLERANCE);

// { index, handle: 'centre' | 'reach' } under stage point (x, y) for the
// sources listed in indices, or null; toStage maps a picture point, and
// ringed(i) says whether source i's ring is drawn.
export function handleAt(sources, hidden, indices, x, y, toStage, zoom, ringed = () => true) {
    let best = null;
    const most = tolerance();
    const consider = (index, handle, distance) => {
        if (distance <= most && (!best || distance <= best.distance)) {
            best = { index, handle, distance };
        }
    };
    for (const i of indices) {
        const source = sources[i];
        if (hidden[i]) {
            continue;
        }
        const at = toStage(source.x + 0.5, source.y + 0.5);
        if (movesX(source) && movesY(source)) {
            const d = Math.hypot(x - at.x, y - at.y);
            consider(i, 'centre', d);
            if (reachOf(source) !== 0 && ringed(i)) {
                consider(i, 'reach', Math.abs(d - reachOf(source) * zoom) + 0.5);
            }
        } else if (movesY(source)) {
            consider(i, 'centre', Math.abs(y - at.y));
        } else if (movesX(source)) {
            consider(i, 'centre', Math.abs(x - at.x));
        }
    }
    return best && { index: best.index, handle: best.handle };
}
