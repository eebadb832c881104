"""What the tests of gradient_engine share: the build they test (GRADIENT_BUILD,
whose python/ folder is on PYTHONPATH; see scripts/test-python), gradient_render
as the reference, and scenes: the gallery's and random ones."""

import os
import pathlib
import random
import re
import subprocess

import numpy
import PIL.Image
import pytest

SOURCE_DIR = pathlib.Path(__file__).resolve().parents[2]
INT32_MIN = -(2**31)
INT32_MAX = 2**31 - 1


def build_dir():
    build = os.environ.get("GRADIENT_BUILD")
    if not build:
        raise RuntimeError("GRADIENT_BUILD names the build folder under test (see scripts/test-python)")
    return pathlib.Path(build).resolve()


@pytest.fixture(scope="session")
def build():
    return build_dir()


def gradient_render(build, text, width, height, left=0, top=0, output=None):
    """Runs gradient_render on text from standard input: the picture as a
    (height, width, 3) array, or the CompletedProcess where it fails."""
    command = [str(build / "tools" / "gradient_render"), "--size", f"{width}x{height}",
               "--region", f"{left},{top}", "--threads", "1", "-o", str(output), "-"]
    run = subprocess.run(command, input=text.encode(), capture_output=True, timeout=60)
    if run.returncode != 0:
        return run
    with PIL.Image.open(output) as image:
        assert image.mode == "RGB"
        return numpy.asarray(image)


@pytest.fixture
def reference(build, tmp_path):
    """gradient_render(text, width, height, left, top) -> its picture."""
    def render(text, width, height, left=0, top=0):
        picture = gradient_render(build, text, width, height, left, top, tmp_path / "reference.png")
        assert isinstance(picture, numpy.ndarray), picture.stderr.decode()
        return picture
    return render


def gallery_scenes():
    """(name, text, width, height) of every scene of the gallery's table
    (gallery/scenes.tsv), the text one call a line."""
    rows = [line.split("\t") for line in (SOURCE_DIR / "gallery" / "scenes.tsv").read_text().splitlines()
            if line and not line.startswith("#")]
    assert len(rows) >= 10, "the gallery's scenes were not found"
    return [(name, re.sub(r";\s+", ";\n", scene.strip()) + "\n", int(width), int(height))
            for name, _, width, height, _, _, scene in rows]


def float_text(value):
    """A float32 as a C literal that gives it exactly."""
    return repr(float(numpy.float32(value))) + "f"


def random_source(rng, width, height, left, top):
    """The arguments of a source_list_add call: every kind and mode, listed
    or not, negative and zero radii and scales, exponents that need pow,
    places around the region."""
    kind = rng.choice([0, 1, 1, 1, 2, 3, -1, 4, INT32_MAX])
    mode = rng.choice([0, 0, 1, 2, -3])
    scale = rng.choice([1.0, 1.0, 0.5, 2.0, -1.0, 0.0, rng.uniform(-3, 3), 1e-3])
    exponent = rng.choice([1.0, 1.0, 2.0, 0.0, 0.5, 1.5, 2.5, -1.0, 3.0, rng.uniform(-2, 4)])

    def place(origin, size):
        near = origin + rng.randint(-size // 2, size + size // 2)
        return max(INT32_MIN, min(INT32_MAX, near)) if rng.random() < 0.9 else rng.choice([INT32_MIN, INT32_MAX, 0])

    x = rng.randint(-10, 110) if kind == 0 else place(left, width)
    y = place(top, height)
    red, green, blue = (rng.choice([0, 255, rng.randint(0, 255), rng.randint(-300, 600)]) for _ in range(3))
    radius = rng.choice([rng.randint(1, 2 * (width + height)), rng.randint(-200, 0), 0, 50, INT32_MIN, INT32_MAX])
    return (kind, mode, float(numpy.float32(scale)), float(numpy.float32(exponent)), x, y, red, green, blue, radius)


def scene_text(sources):
    calls = ["source_list_init(&list);"]
    for kind, mode, scale, exponent, *rest in sources:
        fields = [str(kind), str(mode), float_text(scale), float_text(exponent)] + [str(v) for v in rest]
        calls.append("source_list_add(&list, " + ", ".join(fields) + ");")
    return "\n".join(calls) + "\n"


def random_region(rng):
    """A small picture's size and place: near the origin, or at either
    32-bit end."""
    width, height = rng.randint(1, 90), rng.randint(1, 70)
    left, top = rng.choice([
        (rng.randint(-100, 100), rng.randint(-100, 100)),
        (INT32_MIN, INT32_MIN),
        (INT32_MAX - width, INT32_MAX - height),
        (INT32_MIN + rng.randint(0, 50), INT32_MAX - height - rng.randint(0, 50)),
    ])
    return width, height, left, top


def random_scenes(seed, count):
    """(text, sources, width, height, left, top) of count random scenes."""
    rng = random.Random(seed)
    scenes = []
    for _ in range(count):
        width, height, left, top = random_region(rng)
        sources = [random_source(rng, width, height, left, top) for _ in range(rng.randint(0, 7))]
        scenes.append((scene_text(sources), sources, width, height, left, top))
    return scenes
