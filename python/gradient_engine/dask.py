"""Pictures too large for one machine, as Dask arrays.

    import gradient_engine.dask
    picture = gradient_engine.dask.render(scene, 100_000, 100_000)
    picture.to_zarr("print.zarr")      # in tiles, on any scheduler

Each block is rendered as its region of the picture, which the engine
renders exactly as the whole, so the blocks meet without seams and any
scheduler computes them: threads, processes, or a dask.distributed cluster.
"""

import dask.array
import numpy

from . import _engine
from ._engine import parse


def _render_block(sources, width, height, left, top):
    return _engine.render(sources, width, height, left=left, top=top)


def render(scene, width, height, chunks=4096):
    """The width x height picture of scene (a text or a sequence of Source)
    as a dask.array.Array of shape (height, width, 3), uint8 RGB, in blocks
    of chunks (rows and columns: a number for both, a pair, or Dask's
    explicit chunks); each block is one ge.render of its region. A text is
    parsed here, once, and its SceneError raised at once; so are the
    errors of the size."""
    sources = parse(scene) if isinstance(scene, str) else list(scene)
    # The sources' types and the size, checked here as render checks them.
    _engine.render(sources, 1, 1)
    _engine.check_region(width, height)
    rows, columns = dask.array.core.normalize_chunks(
        (chunks, chunks) if isinstance(chunks, int) else chunks, shape=(height, width), dtype=numpy.uint8)
    token = dask.base.tokenize([source.__getstate__() for source in sources], width, height, rows, columns)
    name = "gradient-render-" + token
    scene_key = "gradient-scene-" + token
    graph = {scene_key: sources}
    top = 0
    for i, block_height in enumerate(rows):
        left = 0
        for j, block_width in enumerate(columns):
            graph[(name, i, j, 0)] = (_render_block, scene_key, block_width, block_height, left, top)
            left += block_width
        top += block_height
    return dask.array.Array(graph, name, chunks=(rows, columns, (3,)), dtype=numpy.uint8)
