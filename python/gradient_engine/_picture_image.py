"""A Picture as notebooks, Pillow and numpy take a picture: its pixels,
those of resolve(), as a PNG, a PIL.Image and an array."""

import struct
import zlib

import numpy


def _chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png_bytes(pixels):
    """The PNG of a (height, width, 3) uint8 array: 8-bit RGB, no filter,
    deflated."""
    height, width, _ = pixels.shape
    rows = numpy.zeros((height, 1 + 3 * width), numpy.uint8)
    rows[:, 1:] = pixels.reshape(height, 3 * width)
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + _chunk(b"IHDR", header) + _chunk(b"IDAT", zlib.compress(rows.tobytes(), 6))
            + _chunk(b"IEND", b""))


def _repr_png_(self):
    """The picture as a notebook shows it: a PNG of resolve()'s pixels."""
    return png_bytes(self.resolve())


def to_image(self):
    """The picture as a PIL.Image in mode "RGB" (Pillow is needed only here)."""
    import PIL.Image
    return PIL.Image.fromarray(self.resolve(), "RGB")


def __array__(self, dtype=None, copy=None):
    """numpy.asarray(picture): resolve()'s (height, width, 3) uint8 array, a
    new one every time, in dtype if one is asked for."""
    pixels = self.resolve()
    return pixels if dtype is None else pixels.astype(dtype, copy=False)


def attach(picture_class):
    for method in (_repr_png_, to_image, __array__):
        setattr(picture_class, method.__name__, method)
