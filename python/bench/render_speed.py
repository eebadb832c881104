"""How fast ge.render is against the core's own renderer on the same scenes,
and what a Dask picture costs a megapixel. Medians of one run, with ratios.

    GRADIENT_BUILD=build PYTHONPATH=build/python:python/tests /usr/bin/python3 python/bench/render_speed.py

The core's own: gradient_render_pixels (one thread) and gradient_render_parallel
(one thread a core) of the shared library, called through ctypes into a
buffer of ARGB words; ge.render adds the list built from Source records,
the copy into a new RGB array and the GIL's release. One thread is timed by
the calling thread's processor time, which other work on the machine does
not add to; every core and Dask by the wall clock.
"""

import ctypes
import statistics
import tempfile
import time

import numpy

import gradient_engine as ge
import gradient_engine.dask as ged
from conftest import build_dir, gallery_scenes
from test_installed import SourceList


def median_seconds(call, repeats):
    call()
    times = []
    for _ in range(repeats):
        start = time.perf_counter()
        call()
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def interleaved_medians(calls, repeats, clock=time.perf_counter):
    """The median time of each call, taken in turns, so that a machine
    shared with other work slows each of them alike."""
    times = [[] for _ in calls]
    for call in calls:
        call()
    for _ in range(repeats):
        for call, spent in zip(calls, times):
            start = clock()
            call()
            spent.append(clock() - start)
    return [statistics.median(spent) for spent in times]


def core_library():
    core = ctypes.CDLL(str(build_dir() / "libgradient-core.so.1"))
    core.source_list_add.argtypes = [ctypes.POINTER(SourceList)] + [ctypes.c_int32] * 2 + [ctypes.c_float] * 2 + [
        ctypes.c_int32] * 6
    core.gradient_render_pixels.argtypes = [ctypes.POINTER(SourceList), ctypes.c_void_p] + [ctypes.c_int32] * 3
    core.gradient_render_parallel.argtypes = [ctypes.POINTER(SourceList), ctypes.c_void_p] + [ctypes.c_int32] * 4
    return core


def main():
    core = core_library()
    scenes = {name: text for name, text, _, _ in gallery_scenes()}
    cases = [("first example", scenes["first_example"], 640, 480), ("second example", scenes["second_example"], 640, 480),
             ("second example", scenes["second_example"], 1920, 1080)]
    print(f"vector path {ge.simd_path()}")
    print("| scene | size | core, 1 thread | ge.render, 1 thread | × core | core, one a core | ge.render, threads=0 | × core |")
    print("|---|---|---|---|---|---|---|---|")
    for name, text, width, height in cases:
        sources = ge.parse(text)
        scene = SourceList()
        core.source_list_init(ctypes.byref(scene))
        for s in sources:
            core.source_list_add(ctypes.byref(scene), s.kind, s.mode, s.scale, s.exponent, s.x, s.y, s.red, s.green,
                                 s.blue, s.radius)
        words = numpy.zeros((height, width), numpy.uint32)
        repeats = 60 if width * height < 10**6 else 20
        # On one thread, the calling thread's processor time, which other
        # work on the machine does not add to; on every core, wall time.
        core_one, python_one = interleaved_medians([
            lambda: core.gradient_render_pixels(ctypes.byref(scene), words.ctypes.data, width, height, 4 * width),
            lambda: ge.render(sources, width, height)], repeats, time.thread_time)
        core_all, python_all = interleaved_medians([
            lambda: core.gradient_render_parallel(ctypes.byref(scene), words.ctypes.data, width, height, 4 * width, 0),
            lambda: ge.render(sources, width, height, threads=0)], repeats)
        core.source_list_clear(ctypes.byref(scene))
        print(f"| {name} | {width} × {height} | {core_one * 1e3:.2f} ms | {python_one * 1e3:.2f} ms | "
              f"{python_one / core_one:.2f} | {core_all * 1e3:.2f} ms | {python_all * 1e3:.2f} ms | "
              f"{python_all / core_all:.2f} |")

    import distributed
    width, height = 6000, 4000
    megapixels = width * height / 1e6
    sources = ge.parse(scenes["second_example"])
    runs = iter(range(10**6))

    def fresh():
        # A source that never counts (radius 0), at another place each run:
        # the same picture under new keys, which no worker holds from
        # before.
        return ged.render(sources + [ge.Source(1, 0, 1.0, 1.0, next(runs), 0, 0, 0, 0, 0)], width, height, chunks=1024)

    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, dashboard_address=None) as cluster, \
            distributed.Client(cluster) as client:
        gathered = median_seconds(lambda: client.compute(fresh()).result(), 5)
        with tempfile.TemporaryDirectory() as folder:
            stored = median_seconds(lambda: fresh().to_zarr(f"{folder}/{next(runs)}.zarr"), 5)
    threads = median_seconds(lambda: fresh().compute(scheduler="threads"), 5)
    whole = median_seconds(lambda: ge.render(sources, width, height, threads=0), 5)
    print(f"\n{width} x {height} ({megapixels:.0f} MP), second example, blocks of 1024:")
    for label, seconds in [("ge.render, threads=0", whole), ("Dask, threads scheduler", threads),
                           ("LocalCluster of 2 processes, picture gathered to the client", gathered),
                           ("LocalCluster of 2 processes, to_zarr, each worker writing its tiles", stored)]:
        print(f"| {label} | {seconds:.2f} s | {seconds / megapixels * 1e3:.1f} ms/MP | {seconds / whole:.2f} |")


if __name__ == "__main__":
    main()
