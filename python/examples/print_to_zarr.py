"""A print larger than memory: a scene rendered on a LocalCluster of worker
processes straight into a Zarr store, each worker writing its own tiles,
with its cost a megapixel beside ge.render of the same picture in one array
on the same cores.

    PYTHONPATH=build/python /usr/bin/python3 python/examples/print_to_zarr.py \
        [--size 6000x4000] [--chunks 1024] [--workers 2] [--threads 1] [STORE]
"""

import argparse
import pathlib
import tempfile
import time

import distributed

import gradient_engine as ge
import gradient_engine.dask

SCENE = """
source_list_add(&list, SOURCE_HORIZONTAL, BLEND_ADD, 1.0f, 1.0f, 0, 300, 40, 60, 120, 3000);
source_list_add(&list, SOURCE_POINT, BLEND_ADD, 1.0f, 1.0f, 3000, 2000, 255, 160, 40, 2500);
source_list_add(&list, SOURCE_POINT, BLEND_SUBTRACT, 1.0f, 0.5f, 1200, 900, 90, 40, 0, 1800);
"""


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--size", default="6000x4000")
    parser.add_argument("--chunks", type=int, default=1024)
    parser.add_argument("--workers", type=int, default=2)
    parser.add_argument("--threads", type=int, default=1, help="threads a worker, and a block's render")
    parser.add_argument("store", nargs="?")
    arguments = parser.parse_args()
    width, height = map(int, arguments.size.split("x"))
    megapixels = width * height / 1e6
    cores = arguments.workers * arguments.threads

    # Step 1: ge.render of the whole picture in one array, on as many
    # threads as the cluster has.
    start = time.perf_counter()
    ge.render(SCENE, width, height, threads=cores)
    alone = time.perf_counter() - start

    # Step 2: the same picture into Zarr on the cluster, each worker
    # rendering its blocks and writing them.
    with tempfile.TemporaryDirectory() as folder, \
            distributed.LocalCluster(n_workers=arguments.workers, threads_per_worker=arguments.threads,
                                     processes=True, dashboard_address=None) as cluster, \
            distributed.Client(cluster):
        store = arguments.store or str(pathlib.Path(folder) / "print.zarr")
        picture = gradient_engine.dask.render(SCENE, width, height, chunks=arguments.chunks,
                                              threads=arguments.threads)
        start = time.perf_counter()
        picture.to_zarr(store, overwrite=True)
        stored = time.perf_counter() - start

    print(f"{width} x {height} in blocks of {arguments.chunks} on {arguments.workers} worker processes "
          f"of {arguments.threads} thread(s)")
    print(f"ge.render, {cores} thread(s), one array: {1000 * alone / megapixels:.1f} ms a megapixel")
    print(f"LocalCluster, to_zarr: {1000 * stored / megapixels:.1f} ms a megapixel "
          f"({stored / alone:.2f} x ge.render)")


if __name__ == "__main__":
    main()
