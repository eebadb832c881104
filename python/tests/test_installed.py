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
