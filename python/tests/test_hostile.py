"""The module under hostile use: objects made without __init__, memory that
fails part way (an allocator that fails when told to, in a process of its
own), Ctrl-C in a long render, fork while another thread holds a picture,
words a scene cannot have, the extension's exports."""

import os
import signal
import subprocess
import sys
import textwrap
import threading
import time

import numpy
import pytest

import gradient_engine as ge
from conftest import gallery_scenes

SCENE = next(text for name, text, _, _ in gallery_scenes() if name == "second_example")
POINT = ge.Source(ge.SOURCE_POINT, ge.BLEND_ADD, 1.0, 1.0, 2, 2, 255, 0, 0, 3)


@pytest.mark.parametrize("call", [
    lambda source, picture: len(picture),
    lambda source, picture: picture.resolve(),
    lambda source, picture: picture.set(0, None),
    lambda source, picture: numpy.asarray(picture),
    lambda source, picture: source.red,
    lambda source, picture: setattr(source, "red", 3),
    lambda source, picture: repr(source),
    lambda source, picture: source == POINT,
    lambda source, picture: POINT == source,
    lambda source, picture: source.__getstate__(),
    lambda source, picture: ge.render([source], 4, 4),
    lambda source, picture: ge.Picture([source], 4, 4),
    lambda source, picture: ge.Picture([POINT], 4, 4).set(0, source),
    lambda source, picture: ge.source_at(source, 0, 0),
])
def test_made_without_init(call):
    source = ge.Source.__new__(ge.Source)
    picture = ge.Picture.__new__(ge.Picture)
    with pytest.raises(TypeError, match="was made without __init__"):
        call(source, picture)


def run_with_failing_malloc(build, script):
    """Runs script in a python3 whose allocations fail when it says
    (failing_malloc_arm through ctypes as `arm`); its standard output."""
    preamble = textwrap.dedent(f"""
        import ctypes, numpy, gradient_engine as ge
        allocator = ctypes.CDLL({str(build / "python" / "tests" / "failing_malloc.so")!r})
        allocator.failing_malloc_left.restype = ctypes.c_long
        def arm(calls):
            allocator.failing_malloc_arm(ctypes.c_long(calls))
        def left():
            return allocator.failing_malloc_left()
        """)
    environment = dict(os.environ, LD_PRELOAD=str(build / "python" / "tests" / "failing_malloc.so"))
    run = subprocess.run([sys.executable, "-c", preamble + textwrap.dedent(script)], capture_output=True,
                         env=environment, timeout=300)
    assert run.returncode == 0, run.stderr.decode()
    return run.stdout.decode()


def test_memory_failing_at_each_allocation(build):
    """Every allocation of a render into out= of several tiles, failed in
    turn: MemoryError with out as it was, or the whole picture; the same
    for the kept picture's changes."""
    found = run_with_failing_malloc(build, f"""
        scene = ge.parse({SCENE!r})
        expected = ge.render(scene, 1200, 1000)
        failures = 0
        for threads in (1, 2):
            for calls in range(400):
                out = numpy.full((1000, 1200, 4), 7, numpy.uint8)
                arm(calls)
                try:
                    ge.render(scene, 1200, 1000, out=out, threads=threads)
                except MemoryError:
                    arm(-1)
                    failures += 1
                    assert (out == 7).all(), f"{{calls}}: out written before MemoryError"
                    continue
                done = left() < 0
                arm(-1)
                assert (out[..., :3] == expected).all() and (out[..., 3] == 255).all(), calls
                if not done:
                    break
            else:
                raise AssertionError("the render never got through")
        picture = ge.Picture(scene, 300, 200)
        moved = ge.Source(*scene[0].__getstate__()[:4], 150, 90, *scene[0].__getstate__()[6:])
        for calls in range(200):
            arm(calls)
            try:
                picture.set(0, moved)
            except MemoryError:
                arm(-1)
                assert (picture.resolve() == ge.render(scene, 300, 200)).all(), calls
                continue
            done = left() < 0
            arm(-1)
            assert (picture.resolve() == ge.render([moved] + scene[1:], 300, 200)).all(), calls
            if not done:
                break
            picture.set(0, scene[0])
        print(failures)
        """)
    assert int(found) > 2, "the injected failures never reached the render"


@pytest.mark.parametrize("threads", [1, 0])
def test_ctrl_c_stops_a_long_render(threads):
    """SIGINT from a timer 0.2 s into a render of many seconds: the render
    stops with KeyboardInterrupt and out is as it was. A render that looked
    for signals only at its end would have written out first."""
    sources = [ge.Source(ge.SOURCE_POINT, ge.BLEND_ADD, 1.0, 0.5, 170 * i, 1500, 9, 7, 5, 9000)
               for i in range(24)]
    assert ge.render(sources, 4, 3).all()
    out = numpy.zeros((3000, 4000, 3), numpy.uint8)
    assert signal.getsignal(signal.SIGINT) is signal.default_int_handler
    timer = threading.Timer(0.2, os.kill, (os.getpid(), signal.SIGINT))
    timer.start()
    try:
        with pytest.raises(KeyboardInterrupt):
            ge.render(sources, 4000, 3000, out=out, threads=threads)
            time.sleep(30)  # the signal after the render still ends in the block
    finally:
        timer.cancel()
        timer.join(timeout=10)
    assert not out.any(), "out was written by the interrupted render"
    numpy.testing.assert_array_equal(ge.render(sources, 40, 30, left=1000, top=1000, threads=threads),
                                     ge.render(sources, 50, 40, left=990, top=990)[10:40, 10:50])


def test_ctrl_c_stops_resolve():
    """SIGINT while resolve() runs again and again (where nearly all the
    time goes): KeyboardInterrupt, and the picture as it was."""
    sources = ge.parse(SCENE)
    picture = ge.Picture(sources, 2048, 1024)
    timer = threading.Timer(0.1, os.kill, (os.getpid(), signal.SIGINT))
    timer.start()
    try:
        with pytest.raises(KeyboardInterrupt):
            while True:
                picture.resolve()
    finally:
        timer.cancel()
        timer.join(timeout=10)
    assert len(picture) == len(sources)
    numpy.testing.assert_array_equal(picture.resolve((1000, 500, 40, 30)),
                                     ge.render(sources, 40, 30, left=1000, top=500))


def test_fork_while_another_thread_resolves():
    """A child forked while another thread is in the middle of resolving the
    same picture resolves it too, and exits."""
    picture = ge.Picture(SCENE, 800, 600)
    expected = picture.resolve()
    stop = threading.Event()

    def resolve_again_and_again():
        while not stop.is_set():
            picture.resolve()

    worker = threading.Thread(target=resolve_again_and_again)
    worker.start()
    try:
        for _ in range(10):
            child = os.fork()
            if child == 0:
                os._exit(0 if (picture.resolve() == expected).all() else 1)
            deadline = time.monotonic() + 60
            while True:
                pid, status = os.waitpid(child, os.WNOHANG)
                if pid:
                    break
                if time.monotonic() > deadline:
                    os.kill(child, signal.SIGKILL)
                    os.waitpid(child, 0)
                    pytest.fail("the child hung in resolve")
                time.sleep(0.01)
            assert os.waitstatus_to_exitcode(status) == 0
    finally:
        stop.set()
        worker.join(timeout=60)
    assert not worker.is_alive()


def test_len_while_another_thread_resolves():
    """len() of a picture that another thread is resolving waits for it
    without holding the GIL, which the resolving thread takes between tiles
    (in a process of its own, ended if it hangs)."""
    script = textwrap.dedent(f"""
        import threading, gradient_engine as ge
        picture = ge.Picture({SCENE!r}, 800, 600)
        stop = threading.Event()
        def resolve_again_and_again():
            while not stop.is_set():
                picture.resolve()
        worker = threading.Thread(target=resolve_again_and_again)
        worker.start()
        counts = {{len(picture) for _ in range(200)}}
        stop.set()
        worker.join()
        print(*counts)
        """)
    try:
        run = subprocess.run([sys.executable, "-c", script], capture_output=True, timeout=60)
    except subprocess.TimeoutExpired:
        pytest.fail("len() and resolve() on two threads hung")
    assert run.returncode == 0, run.stderr.decode()
    assert run.stdout.decode().split() == [str(len(ge.parse(SCENE)))]


@pytest.mark.parametrize("text, line, column, reason", [
    ("source_list_add(&list, 0\ud800);", 1, 25, "lone surrogate U+D800 is not text"),
    ("// caf\u00e9\n  \udfff", 2, 3, "lone surrogate U+DFFF is not text"),
    ("// \U0001F600\ud83d", 1, 8, "lone surrogate U+D83D is not text"),
])
def test_lone_surrogate(text, line, column, reason):
    for call in (ge.parse, lambda text: ge.render(text, 2, 2), lambda text: ge.Picture(text, 2, 2)):
        with pytest.raises(ge.SceneError) as raised:
            call(text)
        assert (raised.value.line, raised.value.column, raised.value.reason) == (line, column, reason)


def test_kept_picture_words():
    with pytest.raises(IndexError, match="^the picture has no source to remove$"):
        ge.Picture([], 3, 3).set(0, None)
    widest = 2**31 // 12
    refusal = "^width must be at most 178956970 for the sums of a kept picture, not 178956971$"
    with pytest.raises(ValueError, match=refusal):
        ge.Picture([POINT], widest + 1, 1)


def test_only_the_module_init_exported():
    listing = subprocess.run(["nm", "-D", "--defined-only", ge._engine.__file__], capture_output=True, check=True,
                             timeout=60).stdout.decode()
    assert [line.split()[-1] for line in listing.splitlines()] == ["PyInit__engine"]


def run_script(script, timeout):
    """Runs script in a python3 of its own, killed if it outlasts timeout:
    (status, standard output, standard error), or None where it hung."""
    try:
        run = subprocess.run([sys.executable, "-c", textwrap.dedent(script)], capture_output=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        return None
    return run.returncode, run.stdout.decode(), run.stderr.decode()


def test_a_signal_handler_using_the_picture_being_resolved():
    """A signal handler that runs between the tiles of a resolve() and asks
    the same picture for its length, or forks, is answered at once:
    the length is refused, the fork goes ahead (the child uses another
    picture); the resolve then ends with the right pixels."""
    found = run_script(f"""
        import os, signal, threading, gradient_engine as ge
        scene = ge.parse({SCENE!r})
        picture = ge.Picture(scene, 2048, 1024)
        other = ge.Picture(scene, 2, 2)
        refused, forks = [], []
        def handler(signum, frame):
            try:
                len(picture)
                return
            except RuntimeError as error:
                refused.append(str(error))
            if not forks:
                forks.append(None)
                child = os.fork()
                if child == 0:
                    os._exit(0 if (other.resolve() == ge.render(scene, 2, 2)).all() else 1)
                forks[0] = os.waitstatus_to_exitcode(os.waitpid(child, 0)[1])
        signal.signal(signal.SIGUSR1, handler)
        done = threading.Event()
        def signal_until_done():
            while not done.wait(0.005):
                os.kill(os.getpid(), signal.SIGUSR1)
        sender = threading.Thread(target=signal_until_done)
        sender.start()
        # Resolved again until a signal has come in the middle of one.
        for _ in range(1000):
            pixels = picture.resolve()
            if refused:
                break
        done.set()
        sender.join()
        assert (pixels[900:1000, 2000:2048] == ge.render(scene, 48, 100, left=2000, top=900)).all()
        assert len(picture) == len(scene)
        print(repr((set(refused), forks)))
        """, timeout=120)
    assert found is not None, "the signal handler's call on the picture hung"
    status, output, errors = found
    assert status == 0, errors
    assert eval(output) == ({"the picture is in use by a call on this thread that Python code interrupted"}, [0])


@pytest.mark.parametrize("calls", [
    "ge.render(scene, 300, 200)",
    "ge.render(scene, 300, 200, threads=2)",
    "picture.resolve(); len(picture); picture.set(0, scene[0])",
    "ge.parse(text); ge.Picture(scene, 100, 100)",
])
def test_daemon_threads_working_when_the_program_ends(calls):
    """Daemon threads still calling the module when the main thread ends:
    the interpreter finalises and the program exits 0."""
    for _ in range(3):
        found = run_script(f"""
            import threading, time, gradient_engine as ge
            text = {SCENE!r}
            scene = ge.parse(text)
            picture = ge.Picture(scene, 300, 200)
            started = threading.Barrier(5)
            def work():
                started.wait()
                while True:
                    {calls}
            for _ in range(4):
                threading.Thread(target=work, daemon=True).start()
            started.wait()
            time.sleep(0.05)
            """, timeout=60)
        assert found is not None, "the program hung at its end"
        assert found[0] == 0, found[2]


def test_a_del_at_the_end_calls_the_module():
    """A __del__ that runs as the interpreter finalises, on the thread
    that finalises it, calls the module as at any time."""
    found = run_script(f"""
        import gradient_engine as ge
        class AtTheEnd:
            def __del__(self, parse=ge.parse, print=print):
                print(len(parse({SCENE!r})))
        at_the_end = AtTheEnd()
        """, timeout=60)
    assert found is not None, "the program hung at its end"
    assert found[0] == 0, found[2]
    assert found[1].split() == [str(len(ge.parse(SCENE)))]
