"""The gradient engine for Python: pictures of colour sources as numpy arrays.

    import gradient_engine as ge
    picture = ge.render(scene_text, 640, 480)      # (480, 640, 3) uint8, RGB

render(scene, width, height, *, left=0, top=0, threads=1, out=None)
    The picture of scene, a text of source_list_add calls (as gradient_render
    reads it) or a sequence of Source, whose top-left pixel is (left, top): a
    new (height, width, 3) uint8 array, or written into out, a writable
    uint8 array of shape (height, width, 3) or (height, width, 4) (alpha
    255), which may be a strided view. threads=0 renders on one thread a
    usable core. The GIL is released while the engine renders, a tile at a
    time: between tiles, about 20 ms apart, Python's signal handlers run,
    and Ctrl-C stops the render with KeyboardInterrupt. A call that raises
    (KeyboardInterrupt, MemoryError, anything) leaves out as it was: with
    out, the picture is rendered into a scratch of 4 bytes a pixel first
    and copied into out once it is whole.
parse(text) -> list of Source
    The sources of a scene text; SceneError (a ValueError, with line, column
    and reason) where it does not parse, a lone surrogate too.
write(sources) -> str
    The scene text of a sequence of Source, one source_list_add call a
    line, that parse reads back to the same sources.
Source(kind, mode, scale, exponent, x, y, red, green, blue, radius)
    The arguments of one source_list_add call.
Picture(scene, width, height, *, left=0, top=0)
    The picture of scene kept between changes: len(picture) sources;
    picture.set(index, source or None) changes source index, adds one (index
    len(picture)) or removes one (None), and returns the box (left, top,
    width, height) whose pixels may differ; picture.resolve(box=None) gives
    the box's pixels (the whole picture by default) as a (height, width, 3)
    array, always those of render of the current sources. A moved source
    costs what it reaches. At most SUMS_WIDTH_MAX pixels wide: its sums
    take 12 bytes a pixel in rows of 32-bit strides. A notebook
    shows it (_repr_png_), picture.to_image() makes it a PIL.Image and
    numpy.asarray(picture) an array, all of resolve()'s pixels:
        ge.Picture(scene, 640, 480).to_image().save("picture.png")
    One thread uses a picture at a time (others wait); a signal handler's
    call on the picture its thread is resolving is refused (RuntimeError).
    Ctrl-C stops resolve() with KeyboardInterrupt, the picture as it was.
    os.fork waits for the pictures' calls under way on other threads to
    end, so that the child may use every picture.
source_reach(source, left, top, width, height) -> (left, top, width, height)
    The box of the region that holds every pixel the source can change, in
    the region's coordinates; (0, 0, 0, 0) where it changes none.
source_at(source, x, y) -> (reached, (red, green, blue))
    One source's term of the law at picture pixel (x, y): whether it counts
    there and what it adds to the channel sums (negative where it takes
    away), before the clamp.
simd_path()
    The engine's vector path: "sse2", "avx2" or "avx512".
set_kept_memory(bytes), kept_memory(), release_kept_memory()
    The memory the renderers keep for later calls (up to
    KEPT_MEMORY_DEFAULT bytes until bounded otherwise; 0 keeps nothing):
    bound it, ask what is kept, free it. It is freed when the program ends.

THREADS_MAX, PIXELS_WIDTH_MAX, SUMS_WIDTH_MAX, LEVEL_MAX and
KEPT_MEMORY_DEFAULT are the engine's limits: the most threads, the widest
picture, the widest kept picture, a constant source's highest level, the
memory kept by default; DEFAULT_WIDTH x DEFAULT_HEIGHT is the picture
gradient_render draws when no size is named, MAX_SIDE the largest side of
the PNG pictures it writes. Signatures say their types (help() shows them), and
the package's stubs give them to type checkers.

The kinds' and modes' names are the scene syntax's. Sizes, regions and
thread counts the engine refuses raise ValueError with the engine's own
reason, indexes a picture does not hold IndexError, arguments of the wrong
type TypeError, and memory that cannot be had MemoryError, with the
engine's reason where the engine could not have it.
gradient_engine.dask renders pictures too large for one machine on Dask.
"""

from ._scene_error import SceneError
from ._engine import (
    BLEND_ADD,
    BLEND_SUBTRACT,
    DEFAULT_HEIGHT,
    DEFAULT_WIDTH,
    KEPT_MEMORY_DEFAULT,
    LEVEL_MAX,
    MAX_SIDE,
    PIXELS_WIDTH_MAX,
    SOURCE_CONSTANT,
    SOURCE_HORIZONTAL,
    SOURCE_POINT,
    SOURCE_VERTICAL,
    SUMS_WIDTH_MAX,
    THREADS_MAX,
    Picture,
    Source,
    __version__,
    kept_memory,
    parse,
    release_kept_memory,
    render,
    set_kept_memory,
    simd_path,
    source_at,
    source_reach,
    write,
)

from . import _picture_image

_picture_image.attach(Picture)
SceneError.__module__ = __name__
Source.__module__ = __name__
Picture.__module__ = __name__

__all__ = [
    "BLEND_ADD",
    "BLEND_SUBTRACT",
    "DEFAULT_HEIGHT",
    "DEFAULT_WIDTH",
    "KEPT_MEMORY_DEFAULT",
    "LEVEL_MAX",
    "MAX_SIDE",
    "PIXELS_WIDTH_MAX",
    "SOURCE_CONSTANT",
    "SOURCE_HORIZONTAL",
    "SOURCE_POINT",
    "SOURCE_VERTICAL",
    "SUMS_WIDTH_MAX",
    "THREADS_MAX",
    "SceneError",
    "Picture",
    "Source",
    "kept_memory",
    "parse",
    "release_kept_memory",
    "render",
    "set_kept_memory",
    "simd_path",
    "source_at",
    "source_reach",
    "write",
]
