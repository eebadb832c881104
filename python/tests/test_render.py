"""ge.render against gradient_render's PNG, pixel for pixel: the gallery and
random scenes, from their text and from Source records, into new arrays and
into out= arrays of 3 and 4 channels, whole and strided."""

import numpy
import pytest

import gradient_engine as ge
from conftest import gallery_scenes, random_scenes


def strided_views(height, width):
    """out= arrays the picture can go into: contiguous RGB and RGBA, a
    window of a larger picture, every other pixel and row, rows upside down,
    channels reversed (BGR), and the channels first in memory."""
    yield "rgb", numpy.zeros((height, width, 3), numpy.uint8)
    yield "rgba", numpy.zeros((height, width, 4), numpy.uint8)
    yield "window", numpy.zeros((height + 5, width + 7, 4), numpy.uint8)[3:3 + height, 2:2 + width]
    yield "every other", numpy.zeros((2 * height, 2 * width, 3), numpy.uint8)[::2, ::2]
    yield "upside down", numpy.zeros((height, width, 3), numpy.uint8)[::-1]
    yield "bgr", numpy.zeros((height, width, 3), numpy.uint8)[:, :, ::-1]
    yield "planar", numpy.zeros((4, height, width), numpy.uint8).transpose(1, 2, 0)


def check_into_views(scene, expected, left=0, top=0):
    height, width = expected.shape[:2]
    for name, out in strided_views(height, width):
        result = ge.render(scene, width, height, left=left, top=top, out=out)
        assert result is out, name
        numpy.testing.assert_array_equal(out[..., :3], expected, err_msg=name)
        if out.shape[2] == 4:
            assert (out[..., 3] == 255).all(), name


@pytest.mark.parametrize("name, text, width, height", [pytest.param(*scene, id=scene[0]) for scene in gallery_scenes()])
def test_gallery_scene(reference, name, text, width, height):
    expected = reference(text, width, height)
    picture = ge.render(text, width, height)
    assert picture.shape == (height, width, 3) and picture.dtype == numpy.uint8
    assert picture.flags.c_contiguous
    numpy.testing.assert_array_equal(picture, expected)
    numpy.testing.assert_array_equal(ge.render(ge.parse(text), width, height, threads=0), expected)
    check_into_views(text, expected)


@pytest.mark.parametrize("seed", range(8))
def test_random_scenes(reference, seed):
    for text, sources, width, height, left, top in random_scenes(seed, 6):
        expected = reference(text, width, height, left, top)
        records = [ge.Source(*fields) for fields in sources]
        assert ge.parse(text) == records
        numpy.testing.assert_array_equal(ge.render(text, width, height, left=left, top=top), expected)
        numpy.testing.assert_array_equal(
            ge.render(tuple(records), width, height, left=left, top=top, threads=2), expected)
        check_into_views(records, expected, left, top)


def test_tiles_and_threads_meet_without_seams(reference):
    """A picture wider and taller than render's tiles, on threads, against
    gradient_render's, and its parts as regions against the whole."""
    text, width, height = next((t, w, h) for n, t, w, h in gallery_scenes() if n == "second_example")
    width, height = 1500, 900
    expected = reference(text, width, height)
    for threads in (1, 2, 0):
        numpy.testing.assert_array_equal(ge.render(text, width, height, threads=threads), expected)
    part = ge.render(text, 700, 333, left=611, top=407)
    numpy.testing.assert_array_equal(part, expected[407:740, 611:1311])
