"""What ge.render refuses, with Python's errors and the reason, and what it
takes at the engine's limits."""

import re

import numpy
import pytest

import gradient_engine as ge
from conftest import INT32_MAX, INT32_MIN, SOURCE_DIR, random_scenes

POINT = [ge.Source(ge.SOURCE_POINT, ge.BLEND_ADD, 1.0, 1.0, 2, 1, 255, 0, 0, 3)]


@pytest.mark.parametrize("arguments, error, message", [
    (dict(width=0), ValueError, "width must be at least 1, not 0"),
    (dict(height=-3), ValueError, "height must be at least 1, not -3"),
    (dict(width=2**29), ValueError, "width must be at most 536870911 for rows of pixels, not 536870912"),
    (dict(width=2**31), ValueError, "width must be from -2147483648 to 2147483647, not 2147483648"),
    (dict(width=4.0), TypeError, "width must be an integer, not float"),
    (dict(height="3"), TypeError, "height must be an integer, not str"),
    (dict(left=INT32_MAX - 3), ValueError, "the region from (2147483644, 0) of 4 x 3 goes beyond 32-bit coordinates"),
    (dict(top=INT32_MAX - 2), ValueError, "the region from (0, 2147483645) of 4 x 3 goes beyond 32-bit coordinates"),
    (dict(left=INT32_MIN - 1), ValueError, "left must be from -2147483648 to 2147483647, not -2147483649"),
    (dict(top=None), TypeError, "top must be an integer, not NoneType"),
    (dict(threads=-1), ValueError, "threads must be from 0 to 256, not -1"),
    (dict(threads=257), ValueError, "threads must be from 0 to 256, not 257"),
    (dict(threads=1.5), TypeError, "threads must be an integer, not float"),
    (dict(scene=42), TypeError, "a scene is a text or a sequence of gradient_engine.Source, not int"),
    (dict(scene=b"source_list_init(&list);"), TypeError, "a scene's items are gradient_engine.Source, not int"),
    (dict(scene=POINT + [(1, 0, 1.0, 1.0, 2, 1, 255, 0, 0, 3)]), TypeError,
     "a scene's items are gradient_engine.Source, not tuple"),
    (dict(out=[[[0] * 3] * 4] * 3), TypeError, "out must be a numpy.ndarray, not list"),
    (dict(out=numpy.zeros((3, 4, 3), numpy.float32)), TypeError, "out must be an array of uint8, not float32"),
    (dict(out=numpy.zeros((3, 4, 3), numpy.int8)), TypeError, "out must be an array of uint8, not int8"),
    (dict(out=numpy.zeros((4, 3, 3), numpy.uint8)), ValueError,
     "out must have the shape (3, 4, 3) or (3, 4, 4), not (4, 3, 3)"),
    (dict(out=numpy.zeros((3, 4, 2), numpy.uint8)), ValueError, "not (3, 4, 2)"),
    (dict(out=numpy.zeros((3, 4), numpy.uint8)), ValueError, "not (3, 4)"),
    (dict(out=numpy.broadcast_to(numpy.zeros(3, numpy.uint8), (3, 4, 3))), ValueError, "out is read-only"),
])
def test_refused(arguments, error, message):
    call = dict(scene=POINT, width=4, height=3)
    call.update(arguments)
    out = call.get("out")
    before = out.copy() if isinstance(out, numpy.ndarray) else None
    with pytest.raises(error, match=re.escape(message)):
        ge.render(call.pop("scene"), call.pop("width"), call.pop("height"), **call)
    if before is not None:
        numpy.testing.assert_array_equal(out, before)


def test_refused_scene_leaves_out_as_it_was():
    out = numpy.full((3, 4, 3), 7, numpy.uint8)
    with pytest.raises(ge.SceneError):
        ge.render("source_list_add(", 4, 3, out=out)
    with pytest.raises(TypeError):
        ge.render(POINT + [None], 4, 3, out=out)
    assert (out == 7).all()


def test_limits_taken():
    """Regions that end exactly at the 32-bit ends, the largest thread
    count, numpy's integers and an iterator as the scene."""
    corner = ge.render(POINT, 4, 3, left=INT32_MAX - 4, top=INT32_MAX - 3)
    assert corner.shape == (3, 4, 3) and not corner.any()
    ge.render(POINT, 4, 3, left=INT32_MIN, top=INT32_MIN, threads=256)
    picture = ge.render(iter(POINT), numpy.int64(4), numpy.uint8(3), left=numpy.int32(0))
    assert tuple(picture[1, 2]) == (255, 0, 0)
    assert not ge.render([], 4, 3).any()


@pytest.mark.parametrize("width, height", [(2**29 - 1, 2**30), (2**29 - 1, INT32_MAX)])
def test_memory_that_cannot_be_had(width, height):
    with pytest.raises(MemoryError):
        ge.render(POINT, width, height)


def refused_renderings():
    table = (SOURCE_DIR / "tests" / "refusals" / "renderings.tsv").read_text().splitlines()
    rows = [line.split("\t") for line in table if line and not line.startswith("#")]
    return [(*map(int, row[:5]), row[5]) for row in rows]


@pytest.mark.parametrize("width, height, left, top, threads, refusal", refused_renderings())
def test_the_cores_words(width, height, left, top, threads, refusal):
    """The table of refused renderings that every face shares: ValueError
    with the core's words, from render and Picture."""
    with pytest.raises(ValueError, match=f"^{re.escape(refusal)}$"):
        ge.render(POINT, width, height, left=left, top=top, threads=threads)
    if threads == 1:
        with pytest.raises(ValueError, match=f"^{re.escape(refusal)}$"):
            ge.Picture(POINT, width, height, left=left, top=top)


def test_write_reads_back():
    """ge.write's text of random sources parses back to the same sources,
    one call a line."""
    for text, sources, *_ in random_scenes(5, 20):
        records = [ge.Source(*fields) for fields in sources]
        written = ge.write(records)
        assert ge.parse(written) == records
        assert written.count("\n") == len(records)
    assert ge.write([]) == ""
    with pytest.raises(ValueError, match="exponent must be finite, not inf"):
        ge.write([ge.Source(1, 0, 1.0, float("inf"), 0, 0, 0, 0, 0, 1)])
    with pytest.raises(TypeError):
        ge.write([None])
