"""PNG files written by the loopback fakes and scripts/services, from rows
of pixels, without an imaging library."""
import struct
import zlib


def encode_png(width, height, rows, alpha=False):
    """An 8-bit RGB (RGBA with `alpha`) PNG of `rows`, each a filter byte (0)
    and its pixels. Fed to the compressor row by row: joining a large
    picture's rows first costs more than compressing them."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    compressor = zlib.compressobj(1)
    pixels = b"".join(compressor.compress(row) for row in rows) + compressor.flush()
    header = struct.pack(">IIBBBBB", width, height, 8, 6 if alpha else 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", pixels) + chunk(b"IEND", b"")
