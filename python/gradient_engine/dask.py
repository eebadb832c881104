"""Pictures too large for one machine, as Dask arrays.

    import gradient_engine.dask
    picture = gradient_engine.dask.render(scene, 100_000, 100_000)
    picture.to_zarr("print.zarr")      # in tiles, on any scheduler

Each block is rendered as its region of the picture, which the engine
renders exactly as the whole, so the blocks meet without seams and any
scheduler computes them: threads, processes, or a dask.distributed cluster.
The graph is one blockwise layer over the chunks' description, made in the
same short time for any number of blocks; its tasks are made as a
scheduler asks for them. A picture of more than MOST_BLOCKS blocks is
refused at once: Dask lists every block of a graph whenever it computes a
part of it.
"""

from typing import Sequence, Union

import dask.array
import dask.base
import dask.blockwise
import dask.highlevelgraph
import dask.layers
import dask.utils
import numpy

from . import _engine
from ._engine import Source, parse

# A picture of more blocks than this is refused: Dask lists every block of
# a graph each time it computes any part of it (some microseconds and about
# a hundred bytes a block), and describes each side's chunks as a tuple of
# sizes before anything is rendered.
MOST_BLOCKS = 2**20


def _render_block(fields, place, threads):
    """A block's pixels; a block of no rows or no columns (Dask's explicit
    chunks may have them) is an empty array of its shape."""
    rows, columns, _ = place
    if rows.stop == rows.start or columns.stop == columns.start:
        return numpy.empty((rows.stop - rows.start, columns.stop - columns.start, 3), numpy.uint8)
    return _engine.render([Source(*values) for values in fields], columns.stop - columns.start,
                          rows.stop - rows.start, left=columns.start, top=rows.start, threads=threads)


def _whole_or_block(chunks, size, side):
    """A side's chunks as Dask reads them, but for "auto" and byte sizes
    (made block sizes with the other side): -1 and None are the whole side;
    an integer (4096.0 too, as Dask takes it) is a block size of at least 1;
    a bool is refused rather than read as 0 or 1."""
    if isinstance(chunks, (bool, numpy.bool_)):
        raise TypeError(f"chunks must be a number of {side}, \"auto\", a byte size or a tuple of sizes, not {chunks!r}")
    if chunks is None or (dask.utils.is_integer(chunks) and int(chunks) == -1):
        return size
    if dask.utils.is_integer(chunks):
        if chunks < 1:
            raise ValueError(f"chunks must be at least 1 {side}, not {chunks}")
        return int(chunks)
    return chunks


def _sides(chunks, width, height):
    """The rows' and the columns' chunks of the (height, width, 3) picture
    for chunks, each a block size or a tuple of sizes, with the count of
    blocks they make; nothing is listed block by block, so that chunks of
    any spelling that make too many blocks are refused at once. The picture
    takes 3 bytes a pixel, and "auto" and byte sizes are sized for them."""
    if isinstance(chunks, numpy.ndarray):
        chunks = chunks.tolist()
    if isinstance(chunks, dict):
        pair = (chunks.get(0), chunks.get(1))
    elif isinstance(chunks, (tuple, list)):
        pair = tuple(chunks)
    else:
        pair = (chunks, chunks)
    if len(pair) != 2:
        raise ValueError(f"chunks must be a number, a pair, or a pair of tuples of sizes, not {chunks!r}")
    pair = tuple(_whole_or_block(side_chunks, size, side)
                 for side_chunks, size, side in zip(pair, (height, width), ("rows", "columns")))
    named = [side_chunks for side_chunks in pair if isinstance(side_chunks, str)]
    if named:
        limits = {dask.utils.parse_bytes(side_chunks) for side_chunks in named if side_chunks != "auto"}
        if len(limits) > 1:
            raise ValueError(f"chunks {chunks!r} name two byte sizes; one for both sides, or \"auto\"")
        auto = tuple("auto" if isinstance(side_chunks, str) else side_chunks for side_chunks in pair) + (3,)
        pair = tuple(dask.array.core.auto_chunks(auto, (height, width, 3), limits.pop() if limits else None,
                                                 numpy.dtype(numpy.uint8))[:2])
    count = 1
    for side_chunks, size in zip(pair, (height, width)):
        if isinstance(side_chunks, (tuple, list)):
            count *= len(side_chunks)
        elif dask.utils.is_integer(side_chunks):
            count *= -(-size // int(side_chunks))
    return pair, count


def render(scene: Union[str, Sequence[Source]], width: int, height: int, chunks: object = 4096, *,
           threads: int = 1) -> dask.array.Array:
    """The width x height picture of scene (a text or a sequence of Source)
    as a dask.array.Array of shape (height, width, 3), uint8 RGB, in blocks
    of chunks, read as Dask reads them (a number, "auto" or a byte size for
    both sides, a pair of those with -1 or None for a whole side, or Dask's
    explicit chunks), "auto" and byte sizes sized for 3 bytes a pixel; each
    block is one ge.render of its region on threads threads. A text is
    parsed here, once, and its SceneError raised at once; so are the errors
    of the size, of the thread count and of chunks that make more than
    MOST_BLOCKS blocks, however they are written.

    The sources are copied: the array is the picture of their values at
    this call, and its name a token of those values, the size and the
    chunks, so that equal pictures share a name and different ones never
    do, whatever becomes of the Source objects afterwards."""
    sources = parse(scene) if isinstance(scene, str) else list(scene)
    # The sources' types, the size and the thread count, checked here as
    # render checks them.
    _engine.render(sources, 1, 1)
    _engine.check_region(width, height)
    _engine.check_threads(threads)
    (rows, columns), count = _sides(chunks, width, height)
    if count > MOST_BLOCKS:
        raise ValueError(f"chunks {chunks!r} make {count} blocks of the {width} x {height} picture, more than "
                         f"the {MOST_BLOCKS} a graph may have (Dask lists every block each time it computes "
                         "any part); larger chunks make fewer")
    rows, columns, _ = dask.array.core.normalize_chunks((rows, columns, 3), shape=(height, width, 3),
                                                        dtype=numpy.uint8)
    fields = tuple(source.__getstate__() for source in sources)
    name = "gradient-render-" + dask.base.tokenize(fields, width, height, rows, columns, threads)
    blocks = (rows, columns, (3,))
    layer = dask.blockwise.blockwise(
        _render_block, name, "ijk",
        fields, None,
        dask.layers.ArraySliceDep(blocks), "ijk",
        threads, None,
        numblocks={})
    graph = dask.highlevelgraph.HighLevelGraph.from_collections(name, layer)
    return dask.array.Array(graph, name, chunks=blocks, dtype=numpy.uint8,
                            meta=numpy.empty((0, 0, 0), numpy.uint8))
