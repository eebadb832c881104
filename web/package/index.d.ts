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

/** A scene that does not parse; message is "LINE:COLUMN: reason". */
export declare class SceneError extends Error {
    /** From 1. */
    line: number;
    /** From 1, counting bytes (of the text's UTF-8), as gradient_render reports it. */
    column: number;
    /** The place as an offset into the JavaScript string, or into the bytes for a scene given as bytes. */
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
    /**
     * The sources of a scene in the order of its calls: its text, or a
     * file's bytes read as they are, exactly as gradient_render reads the
     * file (a byte-order mark, Latin-1 or UTF-16 are where gradient_render
     * finds them). Throws SceneError, and TypeError for anything else.
     */
    parse(scene: string | Uint8Array): Source[];
    /**
     * The picture of a scene, its text, its bytes or its sources, pixel for
     * pixel as gradient_render makes it. Throws SceneError for a scene that
     * does not parse; TypeError for options that are not an object, a value
     * that is not a number where one is due, and a source that is a hole in
     * the array, null or not an object (the message names its index);
     * RangeError for a refused size, region or field.
     */
    render(scene: string | Uint8Array | readonly Source[], options?: RenderOptions | null): Picture;
    /**
     * Zeroed channel sums for a picture: add sources, take some away, add
     * others and resolve, exactly the picture of the sources that remain.
     * Sums that the module's memory (2 GiB) cannot hold, 16 bytes a pixel,
     * are a RangeError at once.
     */
    createSums(options?: RenderOptions | null): ChannelSums;
}

/** Instantiates the module; no file access and no network. */
export declare function load(): Promise<Engine>;
