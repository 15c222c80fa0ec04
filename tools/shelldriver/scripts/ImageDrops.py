#!/usr/bin/env python3
"""Serves pictures on a loopback port while ImageDrops.txt drops their
addresses on a page's design surface.

   ImageDrops.py DRIVER HOME SCRIPT_FOLDER OUT.json"""
import functools
import http.server
import os
import shutil
import struct
import subprocess
import sys
import threading
import zlib


def png(width, height, rgb):
    """A PNG of one colour."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    row = b"\0" + bytes(rgb) * width
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(row * height)) + chunk(b"IEND", b""))


def main():
    driver, home, scripts, out = sys.argv[1:5]
    web = home + ".web"
    shutil.rmtree(web, ignore_errors=True)
    os.makedirs(os.path.join(web, "other"))
    with open(os.path.join(web, "a.JPG"), "wb") as f:
        f.write(png(40, 30, (255, 0, 0)))
    with open(os.path.join(web, "other", "a.JPG"), "wb") as f:
        f.write(png(20, 10, (0, 0, 255)))
    with open(os.path.join(web, "notes.txt"), "w") as f:
        f.write("not a picture\n")
    handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=web)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    env = dict(os.environ, BRAVEL_DROP_URL="http://127.0.0.1:%d" % server.server_address[1])
    result = subprocess.run([driver, "--fresh-home", home, os.path.join(scripts, "ImageDrops.txt"), out], env=env)
    server.shutdown()
    return result.returncode


if __name__ == "__main__":
    sys.exit(main())
