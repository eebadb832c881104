"""ge.render as a long-running program uses it: the GIL released while the
engine renders, and no memory kept over a thousand renders."""

import subprocess
import sys
import textwrap
import threading
import time

import numpy
import pytest

import gradient_engine as ge
from conftest import gallery_scenes

SCENE = next(text for name, text, _, _ in gallery_scenes() if name == "exponents")


def test_another_thread_runs_while_rendering():
    """A counting thread makes progress in the middle of a long render: with
    the GIL held it could not run at all until the call returned."""
    ticks = []
    stop = threading.Event()

    def count():
        while not stop.is_set():
            ticks.append(time.monotonic())
            time.sleep(0.001)

    # Sources that reach every pixel with an exponent that needs pow, so
    # that one render lasts long enough (about half a second here, longer on
    # a busy machine) for the counter to be given the processor in its
    # middle however busy the machine is.
    sources = [ge.Source(ge.SOURCE_POINT, ge.BLEND_ADD, 0.5, 1.5, 100 * i, 700, 40, 30, 20, 5000) for i in range(4)]
    counter = threading.Thread(target=count)
    counter.start()
    try:
        start = time.monotonic()
        ge.render(sources, 2000, 1500, threads=1)
        end = time.monotonic()
    finally:
        stop.set()
        counter.join(timeout=10)
    assert not counter.is_alive()
    middle = [t for t in ticks if start + (end - start) / 4 < t < end - (end - start) / 4]
    assert middle, f"no tick in the middle half of a render of {end - start:.3f} s"


def resident_bytes():
    with open("/proc/self/statm") as statm:
        return int(statm.read().split()[1]) * 4096


def test_no_memory_kept_over_a_thousand_renders():
    """Pictures, out= arrays, parsed scenes and refused calls: a leak of any
    picture (192 KB) or scene would add hundreds of megabytes."""
    sources = ge.parse(SCENE)
    out = numpy.zeros((256, 256, 4), numpy.uint8)

    def renders(count):
        for i in range(count):
            ge.render(SCENE if i % 2 else sources, 256, 256, top=i)
            ge.render(sources, 256, 256, out=out, threads=2)
            try:
                ge.render(SCENE + "(", 256, 256)
            except ge.SceneError:
                pass
            try:
                ge.render(sources, 256, 256, out=out[:, :, :2])
            except ValueError:
                pass

    renders(100)
    before = resident_bytes()
    renders(1000)
    growth = resident_bytes() - before
    assert growth < 16 * 2**20, f"{growth / 2**20:.1f} MB more after a thousand renders"


def test_kept_memory_bounded_released_and_freed_at_the_end():
    """The tables kept for later renders: bounded, asked for, released, and
    released at the program's end (a handler registered before the import
    runs after the module's)."""
    scene = ge.parse(SCENE)
    ge.render(scene, 300, 200)
    assert 0 < ge.kept_memory() <= ge.KEPT_MEMORY_DEFAULT
    ge.release_kept_memory()
    assert ge.kept_memory() == 0
    try:
        ge.set_kept_memory(0)
        ge.render(scene, 300, 200)
        assert ge.kept_memory() == 0
    finally:
        ge.set_kept_memory(ge.KEPT_MEMORY_DEFAULT)
    with pytest.raises(ValueError, match="bytes"):
        ge.set_kept_memory(-1)
    script = textwrap.dedent(f"""
        import atexit
        atexit.register(lambda: print(ge.kept_memory()))
        import gradient_engine as ge
        ge.render(ge.parse({SCENE!r}), 300, 200)
        assert ge.kept_memory() > 0
        """)
    run = subprocess.run([sys.executable, "-c", script], capture_output=True, timeout=60)
    assert run.returncode == 0, run.stderr.decode()
    assert run.stdout.decode().split() == ["0"]


def test_signatures_say_their_types():
    assert ge.render.__doc__.startswith(
        "render(scene: Union[str, Sequence[Source]], width: int, height: int, *, left: int = 0, top: int = 0, "
        "threads: int = 1, out: Optional[numpy.ndarray] = None) -> numpy.ndarray")
    assert "set(self: gradient_engine._engine.Picture, index: int, source: Optional[Source]) -> " \
           "Tuple[int, int, int, int]" in ge.Picture.set.__doc__
    assert "scale: float, exponent: float, x: int" in ge.Source.__init__.__doc__
