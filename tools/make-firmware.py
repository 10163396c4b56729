#!/usr/bin/env python3
"""Writes the built-in firmware images to resources/firmware/.

The keyboards' real firmware is not ours to ship, so each image is a header that a
keyboard (or the simulated one in the tests) can check, followed by filler that is
the same on every run. resources/firmware/README.md documents the header.

usage: tools/make-firmware.py [OUTPUT_DIR]
"""

import hashlib
import pathlib
import struct
import sys
import zlib

MAGIC = b"TNFW"
HEADER_SIZE = 16
KIND_MAIN = 1
KIND_AUX = 2

# Bit of each model in the header's model mask, in catalogue order.
MODEL_BITS = {"TN25": 0x1, "TN49": 0x2, "TN61": 0x4, "TN88": 0x8}

# (file name, models, kind, revision, total file size)
IMAGES = [
    ("TN25_main.bin", ["TN25"], KIND_MAIN, 69, 93184),
    ("TN49_main.bin", ["TN49"], KIND_MAIN, 69, 94720),
    ("TN61_main.bin", ["TN61"], KIND_MAIN, 69, 95488),
    ("TN88_main.bin", ["TN88"], KIND_MAIN, 69, 96512),
    ("TN25-49-61_aux.bin", ["TN25", "TN49", "TN61"], KIND_AUX, 13, 17192),
    ("TN88_aux.bin", ["TN88"], KIND_AUX, 14, 17300),
]


def filler(seed: str, length: int) -> bytes:
    """SHA-256 in counter mode: reproducible everywhere, different per seed."""
    out = bytearray()
    counter = 0
    while len(out) < length:
        out += hashlib.sha256(f"{seed}/{counter}".encode()).digest()
        counter += 1
    return bytes(out[:length])


def make_image(name, models, kind, revision, size):
    payload_size = size - HEADER_SIZE
    # A readable tag first, so `strings` tells which image a dump came from.
    tag = f"TARN SERIES {'+'.join(models)} {'main' if kind == KIND_MAIN else 'aux'} r{revision}\0"
    payload = tag.encode("ascii") + filler(name, payload_size - len(tag))
    mask = 0
    for model in models:
        mask |= MODEL_BITS[model]
    header = struct.pack("<4sHBBII", MAGIC, mask, kind, revision, payload_size,
                         zlib.crc32(payload) & 0xFFFFFFFF)
    image = header + payload
    assert len(image) == size
    return image


def main(argv):
    root = pathlib.Path(__file__).resolve().parent.parent
    out_dir = pathlib.Path(argv[1]) if len(argv) > 1 else root / "resources" / "firmware"
    out_dir.mkdir(parents=True, exist_ok=True)
    for name, models, kind, revision, size in IMAGES:
        (out_dir / name).write_bytes(make_image(name, models, kind, revision, size))
        print(f"{name}: {size} bytes")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
