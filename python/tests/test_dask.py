"""gradient_engine.dask.render: blocks rendered as their regions, computed
by Dask's schedulers and a cluster of worker processes, equal to ge.render
across every seam."""

import numpy
import pytest

import gradient_engine as ge
import gradient_engine.dask as ged
from conftest import gallery_scenes

SCENE = next(text for name, text, _, _ in gallery_scenes() if name == "second_example")


def test_blocks_are_regions():
    picture = ged.render(SCENE, 1000, 700, chunks=(300, 256))
    assert picture.shape == (700, 1000, 3) and picture.dtype == numpy.uint8
    assert picture.chunks == ((300, 300, 100), (256, 256, 256, 232), (3,))
    whole = ge.render(SCENE, 1000, 700)
    numpy.testing.assert_array_equal(picture.compute(scheduler="threads"), whole)
    numpy.testing.assert_array_equal(picture[250:450, 200:300].compute(scheduler="sync"), whole[250:450, 200:300])


def test_to_zarr(tmp_path):
    zarr = pytest.importorskip("zarr")
    sources = ge.parse(SCENE)
    ged.render(sources, 900, 500, chunks=128).to_zarr(str(tmp_path / "picture.zarr"))
    stored = zarr.open(str(tmp_path / "picture.zarr"), mode="r")
    assert stored.chunks == (128, 128, 3)
    numpy.testing.assert_array_equal(stored[...], ge.render(sources, 900, 500))


def test_errors_at_once():
    with pytest.raises(ge.SceneError):
        ged.render("source_list_add(", 10, 10)
    with pytest.raises(ValueError, match="width must be at least 1, not 0"):
        ged.render(SCENE, 0, 10)
    with pytest.raises(TypeError):
        ged.render([None], 10, 10)
    for threads, error in ((257, ValueError), (-1, ValueError), ("2", TypeError)):
        with pytest.raises(error, match="threads"):
            ged.render(SCENE, 10, 10, threads=threads)


@pytest.mark.parametrize("chunks", [
    -1, None, (300, -1), (None, 256), {0: 300}, 300.0, numpy.int64(300), numpy.array([300, 256]),
    "auto", "100 KiB", ("auto", 256), ((300, 400), -1), (-1, "auto"),
])
def test_chunks_as_dask_reads_them(chunks):
    """Any spelling of chunks that Dask takes gives the blocks Dask gives an
    array of the picture's shape, 3 bytes a pixel, for the same spelling: -1
    and None a whole side, "auto" and byte sizes blocks of that many bytes."""
    dask = pytest.importorskip("dask")
    pair = chunks.tolist() if isinstance(chunks, numpy.ndarray) else chunks
    pair = {**pair, 2: 3} if isinstance(pair, dict) else \
        (*pair, 3) if isinstance(pair, (tuple, list)) else (pair, pair, 3)
    expected = dask.array.zeros((700, 1000, 3), chunks=pair, dtype=numpy.uint8).chunks
    picture = ged.render(SCENE, 1000, 700, chunks=chunks)
    assert picture.chunks == expected
    numpy.testing.assert_array_equal(picture[690:, 990:].compute(scheduler="sync"),
                                     ge.render(SCENE, 10, 10, left=990, top=690))


def test_empty_blocks_as_dask_makes_them():
    """Dask's explicit chunks may hold empty blocks: they are empty arrays,
    and the picture is the whole one."""
    picture = ged.render(SCENE, 40, 20, chunks=((5, 0, 15), (0, 40, 0)))
    assert picture.chunks == ((5, 0, 15), (0, 40, 0), (3,))
    numpy.testing.assert_array_equal(picture.compute(scheduler="sync"), ge.render(SCENE, 40, 20))
    assert picture.blocks[1, 1].compute(scheduler="sync").shape == (0, 40, 3)


def test_a_cluster_of_two_processes():
    """6000 x 4000 in blocks of 1024 on a LocalCluster of two worker
    processes, against one ge.render."""
    distributed = pytest.importorskip("distributed")
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  dashboard_address=None, timeout=60) as cluster, \
            distributed.Client(cluster, timeout=60) as client:
        picture = client.persist(ged.render(SCENE, 6000, 4000, chunks=1024))
        distributed.wait(picture, timeout=240)
        holders = {worker for workers in client.who_has(picture).values() for worker in workers}
        assert len(holders) == 2, "the blocks were not spread over both workers"
        computed = picture.compute()
    numpy.testing.assert_array_equal(computed, ge.render(SCENE, 6000, 4000, threads=0))


def test_names_follow_the_values():
    """The array is the picture of the sources' values at the call: a Source
    changed afterwards changes neither its pixels nor its name, and equal
    values, size and chunks (only they) give one name."""
    dask = pytest.importorskip("dask")
    sources = ge.parse(SCENE)
    before = ged.render(sources, 300, 200, chunks=128)
    red = sources[0].red
    sources[0].red = 255 - red
    changed = ged.render(sources, 300, 200, chunks=128)
    fresh = ged.render(ge.parse(SCENE), 300, 200, chunks=128)
    assert before.name == fresh.name != changed.name
    assert len({before.name, ged.render(SCENE, 300, 201, chunks=128).name, ged.render(SCENE, 300, 200).name,
                ged.render(SCENE, 300, 200, chunks=(128, 64)).name}) == 4
    first, second, third = dask.compute(before, changed, fresh)
    numpy.testing.assert_array_equal(first, ge.render(SCENE, 300, 200))
    numpy.testing.assert_array_equal(second, ge.render(sources, 300, 200))
    numpy.testing.assert_array_equal(third, first)


def test_graph_of_any_size():
    """The largest picture's graph is one layer, made without its blocks;
    a part of it computes; chunks that make more blocks than Dask can list
    are refused at once, with the count."""
    largest = ged.render(SCENE, 2**29 - 1, 2**31 - 1, chunks=2**21)
    assert largest.numblocks == (1024, 256, 1) and len(largest.dask.layers) == 1
    wide = ged.render(SCENE, 200_000, 100_000, chunks=1000)
    numpy.testing.assert_array_equal(wide[5:9, 150_998:151_004].compute(scheduler="sync"),
                                     ge.render(SCENE, 6, 4, left=150_998, top=5))
    with pytest.raises(ValueError, match="chunks 4096 make 68719476736 blocks of the 536870911 x 2147483647 "
                                         "picture, more than the 1048576"):
        ged.render(SCENE, 2**29 - 1, 2**31 - 1)
    with pytest.raises(ValueError, match="chunks must be at least 1 columns, not 0"):
        ged.render(SCENE, 10, 10, chunks=(5, 0))
    # Other spellings of a block of a pixel or a few are counted too, before
    # Dask would list 10^10 blocks.
    for chunks in (1.0, "3 B", (1, "3 KiB"), {0: 1, 1: 1}):
        with pytest.raises(ValueError, match="blocks of the 100000 x 100000 picture, more than"):
            ged.render(SCENE, 100_000, 100_000, chunks=chunks)
    with pytest.raises(TypeError, match="not True"):
        ged.render(SCENE, 10, 10, chunks=True)
