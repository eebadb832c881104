// A TypeScript program of a user's own against the package's types: it must
// compile under --strict, on the TypeScript the project pins and on the
// oldest the package supports, and the calls marked @ts-expect-error must
// not.
import { BLEND_ADD, compile, KINDS, load, MODES, SceneError, SOURCE_POINT, type Box, type BoxPicture, type Engine, type KeptPicture, type Picture,
         type Source, type Term } from 'gradient-engine';

async function main(): Promise<void> {
    const engine: Engine = await load();
    const scene = 'source_list_add(&list, SOURCE_POINT, BLEND_ADD, 1.0f, 1.0f, 320, 240, 255, 150, 40, 300);';
    const image: Picture = engine.render(scene, { width: 640, height: 480, left: 0, top: 0 });
    const bytes: Uint8ClampedArray = image.data;
    // The pixels as the platform takes them.
    const imageData: ImageData = new ImageData(image.data, image.width, image.height);
    const digest: Promise<ArrayBuffer> = crypto.subtle.digest('SHA-256', image.data);
    // Pictures drawn into the caller's room: an ImageData, a picture of the
    // package's, or bytes.
    const drawnInto: ImageData = new ImageData(640, 480);
    engine.render(scene, { into: drawnInto });
    engine.render(scene, { into: image });
    const reused: Picture = engine.render(scene, { width: 640, height: 480, into: new Uint8ClampedArray(640 * 480 * 4) });
    // A module compiled once, for another engine (a worker's, by postMessage).
    const module: WebAssembly.Module = await compile();
    const other: Engine = await load({ module });
    await load({ module: new URL('./gradient_engine.wasm', import.meta.url) });
    const sources: Source[] = engine.parse(scene);
    const fromFile: Source[] = engine.parse(new TextEncoder().encode(scene));
    const moved: Source = { ...sources[0], kind: SOURCE_POINT, mode: BLEND_ADD, x: 10 };
    engine.render([moved]);
    const sums = engine.createSums({ width: 64, height: 64 });
    sums.add(sources);
    sums.add(sources, -1);
    const patch = sums.resolveChanged();
    const left: number | undefined = patch?.left;
    sums.free();
    const kept: KeptPicture = engine.keep(sources, { width: 64, height: 64 });
    const changed: Box = kept.set(0, moved);
    kept.set(kept.count, moved);
    kept.set(1, null);
    const buffer = new Uint8ClampedArray(64 * 64 * 4);
    const drawn: BoxPicture = kept.resolve(changed, buffer);
    const whole: Uint8ClampedArray = kept.resolve().data;
    kept.free();
    const term: Term = engine.sourceAt(moved, 3, 4);
    const written: string = engine.write([moved, ...sources]);
    const kinds: number[] = [KINDS.SOURCE_POINT, MODES.BLEND_SUBTRACT];
    const counts: boolean = term.reached && term.red > 0;
    // @ts-expect-error a change names a source or null
    kept.set(0, undefined);
    // @ts-expect-error a box has all four sides
    kept.resolve({ left: 0, top: 0 });
    try {
        engine.parse('draw();');
        throw new SceneError(1, 1, 0, 'a scene of calls');
    } catch (error) {
        if (error instanceof SceneError) {
            const place: string = `${error.line}:${error.column} at ${error.index}: ${error.reason}`;
            console.log(place);
        }
    }
    // @ts-expect-error a scene is a text, bytes or sources
    engine.render(42);
    // @ts-expect-error options are an object
    engine.render(scene, '640x480');
    // @ts-expect-error an option is spelt as the call's
    engine.render(scene, { widht: 10 });
    // @ts-expect-error the room is bytes that ImageData takes, or a picture
    engine.render(scene, { into: new Uint8Array(4) });
    // @ts-expect-error only render takes room
    engine.keep(sources, { into: buffer });
    // @ts-expect-error load takes a module
    await load({ modules: module });
    // @ts-expect-error the sign is 1 or -1
    sums.add(sources, 2);
    // @ts-expect-error a source's fields are numbers
    engine.write([{ ...moved, kind: 'SOURCE_POINT' }]);
    // @ts-expect-error a source has every field
    engine.render([{ kind: 1, mode: 0 }]);
    console.log(written.length, reused.width, kinds, bytes.length, imageData.width, await digest, other.simdPath, left, engine.simdPath, fromFile.length, drawn.width, whole.length, counts);
}

void main();
