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

import dask.array
import dask.base
import dask.blockwise
import dask.highlevelgraph
import dask.layers
import numpy

from . import _engine
from ._engine import Source, parse

# A picture of more blocks than this is refused: Dask lists every block of
# a graph each time it computes any part of it (some microseconds and about
# a hundred bytes a block), and describes each side's chunks as a tuple of
# sizes before anything is rendered.
MOST_BLOCKS = 2**20


def _render_block(fields, place, threads):
    rows, columns, _ = place
    return _engine.render([Source(*values) for values in fields], columns.stop - columns.start,
                          rows.stop - rows.start, left=columns.start, top=rows.start, threads=threads)


def _block_count(chunks, size, side):
    """The blocks along a side of size pixels in chunks, a size or a tuple
    of sizes (checked by Dask)."""
    if isinstance(chunks, bool) or not isinstance(chunks, (int, numpy.integer)):
        return len(chunks) if isinstance(chunks, (tuple, list)) else 1
    if chunks < 1:
        raise ValueError(f"chunks must be at least 1 {side}, not {chunks}")
    return -(-size // int(chunks))


def render(scene, width, height, chunks=4096, *, threads=1):
    """The width x height picture of scene (a text or a sequence of Source)
    as a dask.array.Array of shape (height, width, 3), uint8 RGB, in blocks
    of chunks (rows and columns: a number for both, a pair, or Dask's
    explicit chunks); each block is one ge.render of its region on threads
    threads. A text is parsed here, once, and its SceneError raised at once;
    so are the errors of the size and of chunks that make more than
    MOST_BLOCKS blocks.

    The sources are copied: the array is the picture of their values at
    this call, and its name a token of those values, the size and the
    chunks, so that equal pictures share a name and different ones never
    do, whatever becomes of the Source objects afterwards."""
    sources = parse(scene) if isinstance(scene, str) else list(scene)
    # The sources' types and the size, checked here as render checks them.
    _engine.render(sources, 1, 1)
    _engine.check_region(width, height)
    pair = (chunks, chunks) if not isinstance(chunks, (tuple, list)) else tuple(chunks)
    if len(pair) != 2:
        raise ValueError(f"chunks must be a number, a pair, or a pair of tuples of sizes, not {chunks!r}")
    count = _block_count(pair[0], height, "rows") * _block_count(pair[1], width, "columns")
    if count > MOST_BLOCKS:
        raise ValueError(f"chunks {chunks!r} make {count} blocks of the {width} x {height} picture, more than "
                         f"the {MOST_BLOCKS} a graph may have (Dask lists every block each time it computes "
                         "any part); larger chunks make fewer")
    rows, columns = dask.array.core.normalize_chunks(pair, shape=(height, width), dtype=numpy.uint8)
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
