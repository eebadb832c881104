// A source's reach as the editor shows and handles it, in one place: which
// kinds have a ring to drag (a point source's, its radius about its place),
// how far the ring stands (the radius's size, whatever its sign), and a new
// reach given to a source (a negative radius keeps its sign).
import { SOURCE_POINT } from './engine.js';

export const hasReach = (source) => source.kind === SOURCE_POINT;

// The ring's radius in picture pixels: 0 where the source has none.
export const reachOf = (source) => (hasReach(source) ? Math.abs(source.radius) : 0);

// The radius that puts a source's ring at reach, keeping the radius's sign.
export const radiusFor = (source, reach) => (source.radius < 0 ? -reach : reach);
