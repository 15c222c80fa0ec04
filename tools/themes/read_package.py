#!/usr/bin/env python3
"""Reads a file package with zlib and struct only, from its byte layout:
the 26-byte header text, then one zlib stream holding the file count and,
per file, its size, its name (length and bytes), its date (an 8-byte
float) and its bytes; integers 32-bit little-endian.

As a program: lists each file's name and size, tab-separated."""
import struct
import sys
import zlib

HEADER = b"Bravel Files Package.01.01"


def read_package(path):
    """The entries as (name, date, data); None for a file without the
    header. A damaged body raises zlib.error or ValueError."""
    with open(path, "rb") as f:
        raw = f.read()
    if len(raw) < len(HEADER) or not raw.startswith(HEADER):
        return None
    body = zlib.decompress(raw[len(HEADER):])
    pos = 0

    def take(n):
        nonlocal pos
        if pos + n > len(body):
            raise ValueError("package body ends early")
        part = body[pos:pos + n]
        pos += n
        return part

    (count,) = struct.unpack("<i", take(4))
    entries = []
    for _ in range(count):
        (size,) = struct.unpack("<i", take(4))
        (length,) = struct.unpack("<i", take(4))
        name = take(length).decode("latin-1")
        (date,) = struct.unpack("<d", take(8))
        entries.append((name, date, take(size)))
    return entries


def write_package(path, entries):
    """A package of (name, date, data) entries (the checks' hostile files)."""
    body = struct.pack("<i", len(entries))
    for name, date, data in entries:
        raw = name.encode("latin-1")
        body += struct.pack("<ii", len(data), len(raw)) + raw + struct.pack("<d", date) + data
    with open(path, "wb") as f:
        f.write(HEADER + zlib.compress(body))


if __name__ == "__main__":
    entries = read_package(sys.argv[1])
    if entries is None:
        print("not a package")
        sys.exit(1)
    for name, _, data in entries:
        print("%s\t%d" % (name, len(data)))
