"""ge.parse and ge.Source: the records of a scene text, and its errors
exactly as gradient_render reports them."""

import locale
import os
import pickle
import random
import re
import subprocess

import numpy
import PIL.Image
import pytest

import gradient_engine as ge
from conftest import INT32_MAX, INT32_MIN, gallery_scenes, gradient_render, random_scenes

BAD_SCENES = [
    "source_list_add(&list, SOURCE_POINT",
    "source_list_add(&list, SOURCE_POINT, BLEND_ADD, 1.0f, 1.0f, 1, 2, 3, 4, 5, 6)",
    "source_list_add(&list, SOURCE_WAVE, BLEND_ADD, 1.0f, 1.0f, 1, 2, 3, 4, 5, 6);",
    "source_list_add(&list, 0, 0, 1e39f, 1.0f, 1, 2, 3, 4, 5, 6);",
    "source_list_add(&list, 0, 0, 1.0f, 1.0f, 2147483648, 2, 3, 4, 5, 6);",
    "\n\n  /* unclosed comment",
    "source_list_init(&list);\nsource_list_init(&list);",
    "source_list_add(&list, 1, 0, 1.0f, 1.0f, 1, 2, 3, 4, 5, 6);\r\n  draw();",
    "source_list_add(&list, 1, 0, 1.0f, 1.0f, 1, 2, 3, 4, 5, 6); // é\n\xe9t\xe9",
]


def reported_error(build, tmp_path, text):
    """gradient_render's (line, column, reason), or None where it renders."""
    run = gradient_render(build, text, 4, 3, output=tmp_path / "error.png")
    if not hasattr(run, "returncode"):
        return None
    assert run.returncode == 2, run.stderr.decode()
    match = re.match(r"<stdin>:(\d+):(\d+): (.*)\n", run.stderr.decode())
    assert match, run.stderr.decode()
    return int(match[1]), int(match[2]), match[3]


def parsed_error(text):
    try:
        ge.parse(text)
    except ge.SceneError as error:
        assert isinstance(error, ValueError)
        assert str(error) == f"{error.line}:{error.column}: {error.reason}"
        return error.line, error.column, error.reason
    return None


@pytest.mark.parametrize("text", BAD_SCENES)
def test_errors_equal_gradient_renders(build, tmp_path, text):
    expected = reported_error(build, tmp_path, text)
    assert expected is not None
    assert parsed_error(text) == expected
    with pytest.raises(ge.SceneError) as raised:
        ge.render(text, 4, 3)
    assert (raised.value.line, raised.value.column, raised.value.reason) == expected


def test_damaged_scenes_fail_or_not_as_gradient_render_does(build, tmp_path):
    """Valid scenes cut short and with a character put in at random places."""
    rng = random.Random(5)
    texts = [text for _, text, _, _ in gallery_scenes()] + [text for text, *_ in random_scenes(11, 4)]
    for text in texts:
        for _ in range(3):
            at = rng.randrange(len(text) + 1)
            damaged = text[:at] if rng.random() < 0.5 else text[:at] + rng.choice("(;,x9.-/*\"") + text[at:]
            assert parsed_error(damaged) == reported_error(build, tmp_path, damaged), damaged


def test_scene_error_pickles():
    with pytest.raises(ge.SceneError) as raised:
        ge.parse("source_list_add(")
    copy = pickle.loads(pickle.dumps(raised.value))
    assert type(copy) is ge.SceneError and str(copy) == str(raised.value) and copy.reason == raised.value.reason


def test_source_fields_as_c_stores_them():
    source = ge.Source(ge.SOURCE_POINT, ge.BLEND_SUBTRACT, 0.1, 2, INT32_MIN, INT32_MAX, -1, 256, True, 7)
    assert source.kind == 1 and source.mode == 1
    assert source.scale == 0.10000000149011612  # rounded to float, as C stores 0.1
    assert source.exponent == 2.0 and isinstance(source.exponent, float)
    assert (source.x, source.y, source.red, source.green, source.blue, source.radius) == (
        INT32_MIN, INT32_MAX, -1, 256, 1, 7)
    assert ge.parse("source_list_add(&list, 1, 1, 0.1, 2, -2147483648, 2147483647, -1, 256, 1, 7);") == [source]
    assert eval(repr(source), {"Source": ge.Source}) == source
    assert pickle.loads(pickle.dumps(source)) == source
    source.x = 5
    largest = float.fromhex("0x1.fffffep+127")
    source.scale = largest + 2.0**102  # below half the last place beyond: the largest float
    assert source.x == 5 and source.scale == largest
    with pytest.raises(ValueError, match="outside the range of float"):
        source.scale = -(largest + 2.0**103)
    assert ge.Source(0, 0, float("inf"), float("-inf"), 0, 0, 0, 0, 0, 0).exponent == float("-inf")


@pytest.mark.parametrize("field, value, error, message", [
    ("kind", 1.0, TypeError, "kind must be an integer, not float"),
    ("x", "3", TypeError, "x must be an integer, not str"),
    ("radius", None, TypeError, "radius must be an integer, not NoneType"),
    ("y", 2**31, ValueError, "y must be from -2147483648 to 2147483647, not 2147483648"),
    ("red", -(2**31) - 1, ValueError, "red must be from -2147483648 to 2147483647, not -2147483649"),
    ("scale", "1", TypeError, "scale must be a real number, not str"),
    ("exponent", 1e39, ValueError, "exponent 1e+39 is outside the range of float"),
    ("scale", 10**400, ValueError, "scale is outside the range of float"),
])
def test_source_refuses(field, value, error, message):
    fields = dict(kind=1, mode=0, scale=1.0, exponent=1.0, x=0, y=0, red=0, green=0, blue=0, radius=1)
    fields[field] = value
    with pytest.raises(error, match=re.escape(message)):
        ge.Source(**fields)
    source = ge.Source(1, 0, 1.0, 1.0, 0, 0, 0, 0, 0, 1)
    with pytest.raises(error, match=re.escape(message)):
        setattr(source, field, value)
    assert source == ge.Source(1, 0, 1.0, 1.0, 0, 0, 0, 0, 0, 1)


def test_numbers_the_same_under_a_decimal_comma(build, tmp_path):
    """A locale whose numbers have a comma (set by the program, or in
    gradient_render's environment) changes no value read or written."""
    text = ("source_list_add(&list, SOURCE_POINT, BLEND_ADD, 1.5f, 0.5, 20, 10, 255, 150, 40, 30);\n"
            "source_list_add(&list, SOURCE_CONSTANT, BLEND_ADD, .25f, 2.5e-1, 40, 0, 90, 60, 30, 0);\n")
    sources = ge.parse(text)
    written = ge.write(sources)
    pixels = ge.render(text, 40, 30)
    before = locale.setlocale(locale.LC_ALL)
    try:
        locale.setlocale(locale.LC_ALL, "de_DE.UTF-8")
    except locale.Error:
        pytest.skip("no de_DE.UTF-8 locale (scripts/setup makes one)")
    try:
        assert locale.localeconv()["decimal_point"] == ","
        assert ge.parse(text) == sources and sources[0].scale == 1.5
        assert ge.write(sources) == written and ge.parse(written) == sources
        numpy.testing.assert_array_equal(ge.render(text, 40, 30), pixels)
        numpy.testing.assert_array_equal(ge.Picture(text, 40, 30).resolve(), pixels)
    finally:
        locale.setlocale(locale.LC_ALL, before)
    output = tmp_path / "comma.png"
    run = subprocess.run([str(build / "tools" / "gradient_render"), "--size", "40x30", "-o", str(output), "-"],
                         input=text.encode(), env=dict(os.environ, LC_ALL="de_DE.UTF-8"), capture_output=True,
                         timeout=60)
    assert run.returncode == 0, run.stderr.decode()
    numpy.testing.assert_array_equal(gradient_render(build, text, 40, 30, output=tmp_path / "c.png"), pixels)
    with PIL.Image.open(output) as image:
        numpy.testing.assert_array_equal(numpy.asarray(image), pixels)
