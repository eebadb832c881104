// The values of the kinds of source and of the blending modes, as a scene
// names them.
export const SOURCE_CONSTANT = 0;
export const SOURCE_POINT = 1;
export const SOURCE_HORIZONTAL = 2;
export const SOURCE_VERTICAL = 3;
export const BLEND_ADD = 0;
export const BLEND_SUBTRACT = 1;
