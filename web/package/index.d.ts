// Types of gradient-engine: the gradient engine compiled to WebAssembly.

import type { SOURCE_FIELDS } from './names.js';

export { BLEND_ADD, BLEND_SUBTRACT, KINDS, MODES, SOURCE_CONSTANT, SOURCE_FIELDS, SOURCE_HORIZONTAL, SOURCE_POINT,
         SOURCE_VERTICAL } from './names.js';

export { DEFAULT_HEIGHT, DEFAULT_WIDTH, KEPT_MEMORY_DEFAULT, LEVEL_MAX, MAX_SIDE, PIXELS_WIDTH_MAX, SUMS_WIDTH_MAX,
         THREADS_MAX } from './limits.js';
/**
 * RGBA bytes in an ArrayBuffer of their own, as ImageData and
 * crypto.subtle take them. (TypeScript before 5.7, whose typed arrays name
 * no buffer, reads these types with Uint8ClampedArray here.)
 */
export type Pixels = Uint8ClampedArray<ArrayBuffer>;

/**
 * The arguments of one source_list_add call after the list, in their order.
 * scale and exponent are single-precision floats (a number is rounded to
 * one; a finite number that rounds to no float, from 2^128 - 2^103 on, is a
 * RangeError that names it); the others are 32-bit signed integers. For SOURCE_CONSTANT, x is the
 * level in percent, as in the call.
 */
export type Source = { [field in (typeof SOURCE_FIELDS)[number]]: number };

/**
 * The picture, or the part of a larger picture whose top-left pixel is
 * (left, top): default DEFAULT_WIDTH x DEFAULT_HEIGHT at (0, 0), each an int32, the region as
 * the core takes it (see gradient/core.h; a RangeError with the core's
 * reason otherwise). Any other key is refused (a TypeError naming it and
 * the call's options).
 */
export interface RegionOptions {
    width?: number;
    height?: number;
    left?: number;
    top?: number;
}

/** A picture's size and bytes: an ImageData, or a Picture that render gave. */
export interface PictureRoom {
    readonly width: number;
    readonly height: number;
    readonly data: Pixels;
}

export interface RenderOptions extends RegionOptions {
    /**
     * Room of the caller's that receives the pixels, so that a program
     * drawing picture after picture reuses one buffer instead of new memory
     * each call (whose first writes cost more than the rendering of a small
     * picture): a Uint8ClampedArray of at least 4 bytes a pixel, or a
     * picture (an ImageData, or a Picture render gave) whose width and
     * height are then the picture's (if width or height is given too, it
     * must be the same). The result's data is then the room itself when it
     * holds exactly the picture's bytes, else a view of its first ones; the
     * package keeps no reference to it. Refused before a byte is written: a
     * room of another type, or a view of shared memory (a SharedArrayBuffer)
     * or of resizable memory (an ArrayBuffer with a maxByteLength: pixels
     * are memory of their own, as ImageData takes them), or whose buffer is
     * detached (TypeError); fewer bytes than the picture's, or a
     * picture of another size (RangeError).
     */
    into?: Pixels | PictureRoom;
}

/**
 * RGBA bytes, row after row: new ImageData(picture.data, picture.width,
 * picture.height). data is new memory, the caller's, unless the call was
 * given room for it (RenderOptions.into), which it then is.
 */
export interface Picture {
    width: number;
    height: number;
    data: Pixels;
}

/** A scene that does not parse; message is "LINE:COLUMN: reason". */
export declare class SceneError extends Error {
    constructor(line: number, column: number, index: number, reason: string);
    /** From 1. */
    line: number;
    /** From 1, counting bytes (of the text's UTF-8), as gradient_render reports it. */
    column: number;
    /** The place as an offset into the JavaScript string, or into the bytes for a scene given as bytes. */
    index: number;
    /** What the reader expected there. */
    reason: string;
}

/**
 * A box of a picture's pixels in the picture's own coordinates: columns
 * left to left + width - 1, rows top to top + height - 1. Empty when width
 * or height is 0.
 */
export interface Box {
    left: number;
    top: number;
    width: number;
    height: number;
}

/** A box's RGBA bytes, row after row, 4 * width bytes a row. */
export interface BoxPicture extends Box {
    data: Pixels;
}

/**
 * A picture kept inside the module for changes source by source (see
 * Engine.keep). Sources are numbered in their order, 0 the oldest. Every
 * resolved pixel equals render's of the sources kept at that moment. Its
 * memory inside the module is released by free(), or after the garbage
 * collector has dropped the picture: free() gives it back at once, which
 * matters for large pictures made in quick succession.
 */
export interface KeptPicture {
    readonly width: number;
    readonly height: number;
    readonly left: number;
    readonly top: number;
    /** The number of sources kept. */
    readonly count: number;
    /**
     * index below the count with a source: that source becomes source. Below
     * the count with null: it is removed, later ones move down. Equal to the
     * count with a source: added as the newest. Returns the box whose pixels
     * may differ from before (empty when none can): resolve it to draw the
     * change in place. Throws RangeError for another index, and as render
     * does for a source it refuses; a refused change changes nothing.
     */
    set(index: number, source: Source | null): Box;
    /**
     * Says that source index is about to change again and again (when it is
     * selected or hovered, before a drag or a held slider), so that its first
     * change costs what a later one does. The pixels stay the same. Throws
     * RangeError for an index that is not below the count.
     */
    prepare(index: number): void;
    /**
     * The box's pixels (the whole picture when box is not given). into, when
     * given, receives them (at least 4 bytes a pixel of the box; data is then
     * into itself when it holds exactly the box's bytes, else a view of its
     * start), so that one buffer serves every call; otherwise data is new.
     * into is refused as render refuses it (shared or resizable memory, a
     * detached buffer, too few bytes). A box not inside the picture is a RangeError.
     */
    resolve(box?: Box, into?: Pixels): BoxPicture;
    /**
     * Releases the picture inside the module now rather than once it is
     * collected; again is fine, any other call afterwards throws an Error
     * saying the picture has been freed (set and resolve read the values
     * they are given first, so a getter that frees the picture is caught).
     */
    free(): void;
}

/** One source's term of the law at a pixel. */
export interface Term {
    /** Whether the source counts at the pixel. */
    reached: boolean;
    /** What it adds to each channel's sum: negative where it takes away, 0 where it does not count. */
    red: number;
    green: number;
    blue: number;
}

/** Channel sums kept between calls, on a kept picture (see Engine.createSums); reclaimed as it is. */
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
    resolveChanged(): BoxPicture | null;
    /** Releases the sums' memory inside the module; again is fine, any other call afterwards throws. */
    free(): void;
}

export interface Engine {
    /** The engine's vector path inside the module: "wasm128". */
    readonly simdPath: string;
    /**
     * The sources of a scene in the order of its calls: its text, or a
     * file's bytes read as they are, exactly as gradient_render reads the
     * file (a byte-order mark, Latin-1 or UTF-16 are where gradient_render
     * finds them). Throws SceneError, TypeError for anything else, and
     * RangeError for a scene larger than the module's memory (2 GiB) can read.
     */
    parse(scene: string | Uint8Array): Source[];
    /**
     * The picture of a scene, its text, its bytes or its sources, pixel for
     * pixel as gradient_render makes it. Throws SceneError for a scene that
     * does not parse; TypeError for a scene of another type, options that
     * are not an object or hold a key that is not an option, a value
     * that is not a number where one is due, and a source that is a hole in
     * the array, null or not an object (the message names its index);
     * RangeError for a refused size, region or field; and as
     * RenderOptions.into says for room that cannot take the picture. A
     * source's fields are read once each, before the engine is called.
     */
    render(scene: string | Uint8Array | readonly Source[], options?: RenderOptions | null): Picture;
    /**
     * Zeroed channel sums for a picture: add sources, take some away, add
     * others and resolve, exactly the picture of the sources that remain.
     * Built on keep, which serves a program that changes sources one at a
     * time better. Sums that the module's memory (2 GiB) cannot hold are a
     * RangeError at once.
     */
    createSums(options?: RegionOptions | null): ChannelSums;
    /**
     * The picture of sources kept inside the module, for changes source by
     * source (a drag, a recolour, a reach): each change costs about what the
     * source reaches, not the whole picture. Its memory: the engine's kept
     * picture and 4 bytes a pixel for resolve; a picture that the module's
     * memory (2 GiB) cannot hold is a RangeError at once. Arguments are checked as render
     * checks them. Release it with free().
     */
    keep(sources: readonly Source[], options?: RegionOptions | null): KeptPicture;
    /**
     * One source's term of the law at picture pixel (x, y), int32 each:
     * what it adds to the channel sums there, wrapping as the sums do.
     */
    sourceAt(source: Source, x: number, y: number): Term;
    /**
     * The scene of the sources as every face writes it: a source_list_add
     * call a line, each the shortest text that reads back to the same
     * record. Throws RangeError for a float with no literal (an infinity,
     * a NaN), naming the source.
     */
    write(sources: readonly Source[]): string;
    /**
     * The box of the region (by default a render's, DEFAULT_WIDTH x DEFAULT_HEIGHT)
     * holding every pixel that the source can change, as the core works it
     * out: the smallest around the pixels where the law counts the source,
     * in the region's coordinates; width and height 0 when none. Throws as
     * sourceAt does for a source that is no source, RangeError with the
     * core's reason for a region it refuses.
     */
    sourceReach(source: Source, region?: RegionOptions | null): Box;
    /**
     * The smallest box holding a and b, as the core unions boxes (an empty
     * box, of width or height 0, holds nothing; two empty ones give the
     * empty box at (0, 0)). Each field an int32 (TypeError or RangeError
     * otherwise); RangeError for a union beyond 32-bit sizes.
     */
    boxUnion(a: Box, b: Box): Box;
}

/**
 * Where the module comes from: a compiled module (compile's, or one a
 * page sent a worker by postMessage), its address (relative to the page),
 * or its bytes.
 */
export type ModuleSource = CompiledModule | Address | string | ArrayBuffer | ArrayBufferView;

/**
 * A compiled WebAssembly.Module. The types need no library of the DOM's:
 * where the program's own libraries declare WebAssembly (the DOM's, a
 * worker's), this is its Module; where none does (a Node program on
 * lib es2022 and @types/node), any object.
 */
export type CompiledModule = typeof globalThis extends { WebAssembly: { Module: { prototype: infer M } } } ? M : object;

/** A URL, where the program's libraries declare one (the DOM's, @types/node). */
export type Address = typeof globalThis extends { URL: { prototype: infer U } } ? U : never;

export interface LoadOptions {
    /** The module to instantiate; by default gradient_engine.wasm beside the package's script. */
    module?: ModuleSource;
}

/**
 * The compiled module: by default gradient_engine.wasm beside the
 * package's script (streamed where the server gives application/wasm), the
 * one load() compiles, so that it is fetched and compiled once for a page
 * and the workers it hands it to. An answer that is not the module (a
 * server's page for an address it does not know) is an Error naming the
 * address, what came back and what to change.
 */
export declare function compile(source?: ModuleSource): Promise<CompiledModule>;

/**
 * An engine with an instance of the module of its own. Without a module,
 * the file beside the package's script, compiled once for every engine of
 * the page or worker. An option other than module is a TypeError.
 */
export declare function load(options?: LoadOptions | null): Promise<Engine>;
