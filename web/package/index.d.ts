// Types of gradient-engine: the gradient engine compiled to WebAssembly.

export declare const SOURCE_CONSTANT: 0;
export declare const SOURCE_POINT: 1;
export declare const SOURCE_HORIZONTAL: 2;
export declare const SOURCE_VERTICAL: 3;
export declare const BLEND_ADD: 0;
export declare const BLEND_SUBTRACT: 1;
/** The largest side of a picture: 32768. */
export declare const MAX_SIDE: 32768;
export declare const SOURCE_FIELDS: readonly ['kind', 'mode', 'scale', 'exponent', 'x', 'y', 'red', 'green', 'blue', 'radius'];

/**
 * The arguments of one source_list_add call after the list, in their order.
 * scale and exponent are single-precision floats (a number is rounded to
 * one); the others are 32-bit signed integers. For SOURCE_CONSTANT, x is the
 * level in percent, as in the call.
 */
export interface Source {
    kind: number;
    mode: number;
    scale: number;
    exponent: number;
    x: number;
    y: number;
    red: number;
    green: number;
    blue: number;
    radius: number;
}

/**
 * The picture, or the part of a larger picture whose top-left pixel is
 * (left, top). Each side 1 to 32768 (default 640 x 480); left and top
 * (default 0) int32, with the region inside 32-bit coordinates.
 */
export interface RenderOptions {
    width?: number;
    height?: number;
    left?: number;
    top?: number;
}

/** RGBA bytes, row after row: usable as ImageData. */
export interface Picture {
    width: number;
    height: number;
    data: Uint8ClampedArray;
}

/** A scene text that does not parse; message is "LINE:COLUMN: reason". */
export declare class SceneError extends Error {
    /** From 1. */
    line: number;
    /** From 1, counting UTF-8 bytes, as gradient_render reports it. */
    column: number;
    /** The place as an offset into the JavaScript string. */
    index: number;
    /** What the reader expected there. */
    reason: string;
}

/** Channel sums kept between calls; see Engine.createSums. */
export interface ChannelSums {
    readonly width: number;
    readonly height: number;
    readonly left: number;
    readonly top: number;
    /** Adds the sources' contributions (sign 1) or takes them away (sign -1). */
    add(sources: readonly Source[], sign?: 1 | -1): void;
    /** The picture of the sums, as render gives it. */
    resolve(): Picture;
    /**
     * Only the box that changed since the last resolve (left and top inside
     * this picture), or null when nothing did: for a canvas that is drawn
     * in place.
     */
    resolveChanged(): (Picture & { left: number; top: number }) | null;
    /** Releases the sums' memory inside the module. */
    free(): void;
}

export interface Engine {
    /** The engine's vector path inside the module: "wasm128". */
    readonly simdPath: string;
    /** The sources of a scene text in the order of its calls; throws SceneError. */
    parse(text: string): Source[];
    /**
     * The picture of a scene, its text or its sources, pixel for pixel as
     * gradient_render makes it. Throws SceneError for a text that does not
     * parse and RangeError for a refused size, region or field.
     */
    render(scene: string | readonly Source[], options?: RenderOptions): Picture;
    /**
     * Zeroed channel sums for a picture: add sources, take some away, add
     * others and resolve, exactly the picture of the sources that remain.
     */
    createSums(options?: RenderOptions): ChannelSums;
}

/** Instantiates the module; no file access and no network. */
export declare function load(): Promise<Engine>;
