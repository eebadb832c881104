"""ge.Picture, the kept picture, after random changes, against ge.render and
gradient_render's PNG; ge.source_at against one source's picture and
ge.source_reach against ge.source_at; the limits and defaults."""

import random
import subprocess

import numpy
import PIL.Image
import pytest

import gradient_engine as ge
from conftest import gallery_scenes, random_region, random_scenes, random_source, scene_text


def test_random_changes(reference):
    rng = random.Random(3)
    for text, sources, width, height, left, top in random_scenes(21, 8):
        picture = ge.Picture(text, width, height, left=left, top=top)
        current = list(sources)
        before = ge.render(text, width, height, left=left, top=top)
        numpy.testing.assert_array_equal(picture.resolve(), before)
        for _ in range(12):
            choice = rng.random()
            if current and choice < 0.5:
                index = rng.randrange(len(current))
                if rng.random() < 0.7:  # moved a little, as a drag moves it
                    kind, mode, scale, exponent, x, y, *rest = current[index]
                    x = max(-(2**31), min(2**31 - 1, x + rng.randint(-9, 9)))
                    y = max(-(2**31), min(2**31 - 1, y + rng.randint(-9, 9)))
                    current[index] = (kind, mode, scale, exponent, x, y, *rest)
                else:
                    current[index] = random_source(rng, width, height, left, top)
                new = ge.Source(*current[index])
            elif current and choice < 0.7:
                index = rng.randrange(len(current))
                del current[index]
                new = None
            else:
                index = len(current)
                current.append(random_source(rng, width, height, left, top))
                new = ge.Source(*current[index])
            box_left, box_top, box_width, box_height = picture.set(index, new)
            assert len(picture) == len(current)
            after = ge.render([ge.Source(*fields) for fields in current], width, height, left=left, top=top)
            unchanged = numpy.ones((height, width), bool)
            unchanged[box_top:box_top + box_height, box_left:box_left + box_width] = False
            assert (after[unchanged] == before[unchanged]).all(), "a pixel changed outside the changed box"
            box = picture.resolve((box_left, box_top, box_width, box_height))
            numpy.testing.assert_array_equal(box, after[box_top:box_top + box_height, box_left:box_left + box_width])
            before = after
        numpy.testing.assert_array_equal(picture.resolve(), reference(scene_text(current), width, height, left, top))


def test_refused():
    picture = ge.Picture([ge.Source(1, 0, 1.0, 1.0, 2, 2, 255, 0, 0, 3)], 5, 4)
    point = ge.Source(1, 0, 1.0, 1.0, 0, 0, 0, 255, 0, 2)
    for index, source, message in [(2, point, "index must be from 0 to 1, not 2"),
                                   (-1, point, "index must be from 0 to 1, not -1"),
                                   (1, None, "index must be from 0 to 0 to remove a source, not 1")]:
        with pytest.raises(IndexError, match=message):
            picture.set(index, source)
    with pytest.raises(TypeError, match="source must be a gradient_engine.Source, not tuple"):
        picture.set(0, (1, 0, 1.0, 1.0, 0, 0, 0, 255, 0, 2))
    for box, error in [((0, 0, 6, 4), ValueError), ((-1, 0, 1, 1), ValueError), ((4, 3, 1, 2), ValueError),
                       ((0, 0, 1), TypeError), ("0000", TypeError), ((0, 0, 1.0, 1), TypeError)]:
        with pytest.raises(error):
            picture.resolve(box)
    with pytest.raises(ValueError, match="width must be at least 1, not 0"):
        ge.Picture([], 0, 4)
    with pytest.raises(ge.SceneError):
        ge.Picture("source_list_add(", 5, 4)
    assert len(picture) == 1
    assert picture.resolve((2, 1, 0, 0)).shape == (0, 0, 3)
    numpy.testing.assert_array_equal(picture.resolve(), ge.render(
        [ge.Source(1, 0, 1.0, 1.0, 2, 2, 255, 0, 0, 3)], 5, 4))
    assert picture.set(0, None) != (0, 0, 0, 0) and len(picture) == 0 and not picture.resolve().any()


def test_source_at_is_one_sources_picture():
    rng = random.Random(8)
    for _ in range(300):
        width, height, left, top = random_region(rng)
        source = ge.Source(*random_source(rng, width, height, left, top))
        x, y = left + rng.randrange(width), top + rng.randrange(height)
        reached, channels = ge.source_at(source, x, y)
        assert isinstance(reached, bool)
        if not reached:
            assert channels == (0, 0, 0)
        assert tuple(ge.render([source], 1, 1, left=x, top=y)[0, 0]) == tuple(min(255, max(0, c)) for c in channels)
    with pytest.raises(TypeError):
        ge.source_at((1, 0, 1.0, 1.0, 0, 0, 0, 0, 0, 1), 0, 0)
    with pytest.raises(ValueError):
        ge.source_at(source, 2**31, 0)


def test_picture_as_png_image_and_array(reference):
    """A notebook's PNG, Pillow's image and numpy's array of a picture are
    gradient_render's pixels, after a change too."""
    import io
    import PIL.Image
    text = next(t for n, t, w, h in gallery_scenes() if n == "second_example")
    picture = ge.Picture(text, 130, 70, left=-9, top=4)
    picture.set(0, None)
    expected = reference(scene_text([s.__getstate__() for s in ge.parse(text)[1:]]), 130, 70, -9, 4)
    with PIL.Image.open(io.BytesIO(picture._repr_png_())) as image:
        assert image.mode == "RGB"
        numpy.testing.assert_array_equal(numpy.asarray(image), expected)
    image = picture.to_image()
    assert image.mode == "RGB" and image.size == (130, 70)
    numpy.testing.assert_array_equal(numpy.asarray(image), expected)
    numpy.testing.assert_array_equal(numpy.asarray(picture), expected)
    assert numpy.asarray(picture, dtype=numpy.float32).dtype == numpy.float32
    # A new array every time: one taken before a change keeps its pixels.
    before = numpy.asarray(picture)
    assert not numpy.shares_memory(before, numpy.asarray(picture))


@pytest.mark.parametrize("source", [
    ge.Source(ge.SOURCE_POINT, ge.BLEND_ADD, 1.0, 1.0, 7, 5, 255, 0, 0, 4),
    ge.Source(ge.SOURCE_POINT, ge.BLEND_SUBTRACT, 0.5, 2.0, -3, 12, 9, 9, 9, 6),
    ge.Source(ge.SOURCE_HORIZONTAL, ge.BLEND_ADD, 1.0, 1.0, 0, 9, 9, 9, 9, -3),
    ge.Source(ge.SOURCE_VERTICAL, ge.BLEND_ADD, 1.0, 1.0, 30, 0, 9, 9, 9, 2),
    ge.Source(ge.SOURCE_POINT, 7, 1.0, 1.0, 7, 5, 9, 9, 9, 4),
])
def test_source_reach_is_the_box_of_the_pixels_it_reaches(source):
    """The core's box of a source's reach, tight around the pixels where
    source_at counts it, in the region's coordinates."""
    left, top, width, height = 2, 1, 16, 14
    reached = [(x - left, y - top) for y in range(top, top + height) for x in range(left, left + width)
               if ge.source_at(source, x, y)[0]]
    box = ge.source_reach(source, left, top, width, height)
    if not reached:
        assert box == (0, 0, 0, 0)
    else:
        xs, ys = [x for x, _ in reached], [y for _, y in reached]
        assert box == (min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1)
    with pytest.raises(ValueError, match="^width must be at least 1, not 0$"):
        ge.source_reach(source, left, top, 0, height)


def test_the_default_picture_is_gradient_renders(build, tmp_path):
    output = tmp_path / "default.png"
    run = subprocess.run([str(build / "tools" / "gradient_render"), "-o", str(output), "-"], input=b"",
                         capture_output=True, timeout=60)
    assert run.returncode == 0, run.stderr.decode()
    with PIL.Image.open(output) as image:
        assert image.size == (ge.DEFAULT_WIDTH, ge.DEFAULT_HEIGHT)
    assert ge.MAX_SIDE <= ge.PIXELS_WIDTH_MAX and ge.THREADS_MAX == 256
