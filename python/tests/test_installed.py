"""The engine as installed by `cmake --install` into a prefix of its own: the
shared library through ctypes, as any language's FFI loads it, and the
Python package from <prefix>/lib/python3/dist-packages on that library."""

import ctypes
import os
import pathlib
import subprocess
import sys

import numpy
import pytest

from conftest import gallery_scenes


@pytest.fixture(scope="module")
def prefix(build, tmp_path_factory):
    prefix = tmp_path_factory.mktemp("prefix")
    subprocess.run(["cmake", "--install", str(build), "--prefix", str(prefix)], check=True,
                   capture_output=True, timeout=120)
    return prefix


class Source(ctypes.Structure):
    pass


Source._fields_ = [(name, ctypes.c_int32) for name in ("kind", "mode")] + [
    ("scale", ctypes.c_float), ("exponent", ctypes.c_float)] + [
    (name, ctypes.c_int32) for name in ("x", "y", "red", "green", "blue", "radius")] + [
    ("next", ctypes.POINTER(Source))]


class SourceList(ctypes.Structure):
    _fields_ = [("count", ctypes.c_int32), ("head", ctypes.POINTER(Source))]


def test_shared_library_through_ctypes(prefix, reference):
    libraries = list(prefix.glob("lib*/**/libgradient-core.so.1"))
    assert len(libraries) == 1, libraries
    core = ctypes.CDLL(str(libraries[0]))
    core.source_list_add.argtypes = [ctypes.POINTER(SourceList)] + [ctypes.c_int32] * 2 + [ctypes.c_float] * 2 + [
        ctypes.c_int32] * 6
    core.gradient_render_parallel.argtypes = [ctypes.POINTER(SourceList), ctypes.c_void_p] + [ctypes.c_int32] * 4
    core.gradient_simd_path.restype = ctypes.c_char_p
    assert core.gradient_simd_path().decode() in ("sse2", "avx2", "avx512")

    name, text, width, height = next(scene for scene in gallery_scenes() if scene[0] == "second_example")
    import gradient_engine as ge
    sources = ge.parse(text)
    scene = SourceList()
    assert core.source_list_init(ctypes.byref(scene)) == 0
    for s in sources:
        assert core.source_list_add(ctypes.byref(scene), s.kind, s.mode, s.scale, s.exponent, s.x, s.y,
                                    s.red, s.green, s.blue, s.radius) == 0
    assert scene.count == len(sources) and scene.head.contents.radius == sources[-1].radius
    pixels = numpy.zeros((height, width), numpy.uint32)
    assert core.gradient_render_parallel(ctypes.byref(scene), pixels.ctypes.data, width, height, 4 * width, 0) == 0
    assert core.gradient_render_parallel(ctypes.byref(scene), pixels.ctypes.data, 0, height, 4 * width, 0) == -1
    core.source_list_clear(ctypes.byref(scene))
    assert scene.count == 0 and not scene.head
    rgb = numpy.stack([(pixels >> shift) & 255 for shift in (16, 8, 0)], axis=-1).astype(numpy.uint8)
    assert ((pixels >> 24) == 255).all()
    numpy.testing.assert_array_equal(rgb, reference(text, width, height))


def test_installed_python_package(prefix, reference):
    """Imported in a fresh interpreter from the prefix alone, it loads the
    prefix's shared library and renders the tool's picture."""
    packages = prefix / "lib" / "python3" / "dist-packages"
    assert (packages / "gradient_engine" / "__init__.py").exists()
    assert not list(packages.rglob("__pycache__"))
    name, text, width, height = next(scene for scene in gallery_scenes() if scene[0] == "first_example")
    script = """
import sys, numpy, gradient_engine as ge
assert ge.__file__.startswith(sys.argv[1]), ge.__file__
maps = open("/proc/self/maps").read()
assert any("libgradient-core.so.1." in line and sys.argv[1] in line for line in maps.splitlines()), maps
numpy.save(sys.stdout.buffer, ge.render(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), threads=0))
"""
    environment = {key: value for key, value in os.environ.items() if key not in ("PYTHONPATH", "LD_LIBRARY_PATH")}
    environment["PYTHONPATH"] = str(packages)
    run = subprocess.run([sys.executable, "-c", script, str(prefix), text, str(width), str(height)],
                         capture_output=True, env=environment, cwd=prefix, timeout=60)
    assert run.returncode == 0, run.stderr.decode()
    import io
    numpy.testing.assert_array_equal(numpy.load(io.BytesIO(run.stdout)), reference(text, width, height))


USER_PROGRAM = """
from typing import List, Optional, Tuple

import numpy
import numpy.typing
import gradient_engine as ge

sources: List[ge.Source] = ge.parse("source_list_add(&list, SOURCE_POINT, BLEND_ADD, 1.0f, 1.0f, 2, 2, 9, 9, 9, 4);")
sources.append(ge.Source(ge.SOURCE_CONSTANT, ge.BLEND_ADD, 0.5, 1.0, 50, 0, 90, 60, 30, 0))
pixels: numpy.typing.NDArray[numpy.uint8] = ge.render(sources, 8, 6, threads=0)
picture = ge.Picture(ge.write(sources), 8, 6, left=1)
changed: Tuple[int, int, int, int] = picture.set(len(picture), sources[0])
box: Optional[Tuple[int, int, int, int]] = None if changed[2] == 0 else changed
reached, (red, green, blue) = ge.source_at(sources[0], 2, 2)
width: int = min(ge.SUMS_WIDTH_MAX, 8)
ge.set_kept_memory(ge.KEPT_MEMORY_DEFAULT // 2)
kept: int = ge.kept_memory()
try:
    ge.parse("source_list_add(")
except ge.SceneError as error:
    where: Tuple[int, int, str] = (error.line, error.column, error.reason)
print(picture.resolve(box).shape, ge.simd_path().upper(), reached and red + green + blue)
"""


def test_a_users_program_checked_by_mypy(prefix, tmp_path):
    """The installed package's stubs give a program's calls their types:
    mypy --strict passes a right program and finds a wrong one's faults."""
    packages = prefix / "lib" / "python3" / "dist-packages"
    assert (packages / "gradient_engine" / "py.typed").exists()
    assert (packages / "gradient_engine" / "_engine.pyi").exists()
    environment = {key: value for key, value in os.environ.items() if key not in ("PYTHONPATH", "MYPYPATH")}
    environment["PYTHONPATH"] = str(packages)

    def checked(program):
        (tmp_path / "program.py").write_text(program)
        return subprocess.run(["/usr/bin/python3", "-m", "mypy", "--strict", "--no-error-summary",
                               "--cache-dir", str(tmp_path / "cache"), "program.py"],
                              capture_output=True, env=environment, cwd=tmp_path, timeout=240)

    right = checked(USER_PROGRAM)
    assert right.returncode == 0, right.stdout.decode() + right.stderr.decode()
    wrong = checked(USER_PROGRAM.replace("ge.render(sources, 8, 6", 'ge.render(sources, "8", 6')
                    .replace("picture.set(len(picture), sources[0])", "picture.set(0, (1, 0))"))
    found = wrong.stdout.decode()
    assert wrong.returncode == 1, found
    assert 'Argument 2 to "render" has incompatible type "str"; expected "int"' in found
    assert 'Argument 2 to "set" of "Picture" has incompatible type' in found
