"""The exports of libSysVapp.so as the environment calls them (ctypes),
against a small HTTP server on loopback."""
import ctypes
import http.server
import os
import sys
import tempfile
import threading
import unittest
import gzip
import struct
import zlib

LIBRARY = sys.argv.pop(1)


class Service(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, body, reason=None):
        self.send_response(200, reason)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_POST(self):
        self.server.last = (self.path, self.headers.get("SOAPAction"),
                            self.rfile.read(int(self.headers["Content-Length"])))
        if self.path == "/empty":
            self.answer(b"")
        elif self.path == "/long":
            self.answer(b"<a/>", "r" * 5000)
        elif self.path == "/refuse":
            self.answer(b"####" + b"m" * 300)
        elif self.path in ("/packed", "/bomb", "/broken"):
            body = gzip.compress(b"\0" * (80 << 20) if self.path == "/bomb" else b"<packed/>")
            if self.path == "/broken":
                body = body[:-8] + b"\0" * 8  # wrong CRC and length
            self.send_response(200)
            self.send_header("Content-Encoding", "gzip")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
        else:
            self.answer(b"stored")

    def do_GET(self):
        if self.path == "/refuse":
            self.answer(b"####no such file")
        else:
            self.answer(b"\x00file bytes\xff")


class Exports(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Service)
        threading.Thread(target=cls.server.serve_forever, daemon=True).start()
        cls.base = "http://127.0.0.1:%d" % cls.server.server_address[1]
        cls.lib = ctypes.CDLL(LIBRARY)
        cls.lib.SysVapp_SendSoapHTTPRequest_.restype = ctypes.c_int
        cls.lib.SysVapp_SendSoapHTTPRequest_.argtypes = [
            ctypes.c_char_p, ctypes.c_char_p, ctypes.c_char_p, ctypes.POINTER(ctypes.c_void_p),
            ctypes.c_char_p, ctypes.c_int, ctypes.POINTER(ctypes.c_int)]
        cls.lib.SysVapp_UploadFileViaHttpPost.argtypes = [ctypes.c_char_p] * 3 + [ctypes.c_ubyte] + [ctypes.c_void_p] * 6
        cls.lib.SysVapp_DownloadFileViaHttpGet.argtypes = [ctypes.c_char_p] * 3 + [ctypes.c_ubyte]
        cls.lib.SysVapp_CompressFile.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
        cls.lib.SysVapp_ReleaseMemory.argtypes = [ctypes.c_void_p, ctypes.c_int]
        cls.folder = tempfile.mkdtemp()

    @classmethod
    def tearDownClass(cls):
        cls.server.shutdown()

    def soap(self, path):
        text = ctypes.c_void_p()
        error = ctypes.create_string_buffer(4096)
        length = ctypes.c_int(-5)
        status = self.lib.SysVapp_SendSoapHTTPRequest_((self.base + path).encode(), b"urn:Echo", b"<x/>",
                                                       ctypes.byref(text), error, 3, ctypes.byref(length))
        body = ctypes.string_at(text.value, length.value) if length.value > 0 else None
        if text.value:
            self.lib.SysVapp_ReleaseMemory(text, length.value)
        return status, body, error.value, length.value

    def test_soap_requests(self):
        self.assertEqual(self.soap("/empty"), (200, b"\x00", b"OK", 1))
        self.assertEqual(self.server.last, ("/empty", '"urn:Echo"', b"<x/>"))
        status, body, error, length = self.soap("/long")
        self.assertEqual((status, body, length), (200, b"<a/>\x00", 5))
        self.assertEqual(error, b"r" * 4095)
        # gzip answers unpacked; a bomb past the cap and a wrong checksum fail.
        self.assertEqual(self.soap("/packed")[:2], (200, b"<packed/>\x00"))
        self.assertEqual(self.soap("/bomb"), (-1, None, b"", 0))
        self.assertEqual(self.soap("/broken"), (-1, None, b"", 0))
        status, body, error, length = self.soap("/nothing")
        self.assertEqual(status, 200)
        # No server there: -1 and nothing written.
        self.assertEqual(self.soap_unreachable(), (-1, None, b"", 0))

    def soap_unreachable(self):
        base = self.base
        try:
            self.base = "http://127.0.0.1:1"
            return self.soap("/")
        finally:
            self.base = base

    def test_upload_and_download(self):
        source = os.path.join(self.folder, "up.bin")
        with open(source, "wb") as out:
            out.write(b"\x01\x02payload")
        error = ctypes.create_string_buffer(b"x" * 255, 256)
        self.lib.SysVapp_UploadFileViaHttpPost((self.base + "/up").encode(), source.encode(), error, 3, *[None] * 6)
        self.assertEqual(error.value, b"")
        self.assertEqual(self.server.last[2], b"\x01\x02payload")
        self.lib.SysVapp_UploadFileViaHttpPost((self.base + "/refuse").encode(), source.encode(), error, 3,
                                               *[None] * 6)
        self.assertEqual(error.value, b"m" * 255)
        self.lib.SysVapp_UploadFileViaHttpPost(b"ftp://127.0.0.1/x", source.encode(), error, 3, *[None] * 6)
        self.assertNotEqual(error.value, b"")

        target = os.path.join(self.folder, "down.bin")
        self.lib.SysVapp_DownloadFileViaHttpGet((self.base + "/file").encode(), target.encode(), error, 3)
        self.assertEqual(error.value, b"")
        with open(target, "rb") as got:
            self.assertEqual(got.read(), b"\x00file bytes\xff")
        refused = os.path.join(self.folder, "refused.bin")
        self.lib.SysVapp_DownloadFileViaHttpGet((self.base + "/refuse").encode(), refused.encode(), error, 3)
        self.assertEqual(error.value, b"no such file")
        self.assertFalse(os.path.exists(refused))

    def test_compress_file(self):
        empty = os.path.join(self.folder, "empty")
        open(empty, "wb").close()
        packed = os.path.join(self.folder, "packed")
        self.assertEqual(self.lib.SysVapp_CompressFile(empty.encode(), packed.encode()), 0)
        self.assertFalse(os.path.exists(packed))
        source = os.path.join(self.folder, "text")
        with open(source, "wb") as out:
            out.write(b"abc" * 1000)
        self.assertEqual(self.lib.SysVapp_CompressFile(source.encode(), packed.encode()), 1)
        with open(packed, "rb") as got:
            self.assertEqual(zlib.decompress(got.read()), b"abc" * 1000)
        self.assertEqual(self.lib.SysVapp_CompressFile(b"/no/such/file", packed.encode()), 0)

    FORM = (b'<?xml version="1.0"?><brn:object brn:name="F" brn:class="TF" Width="100000" Height="50000">'
            b'<brn:object brn:name="L" brn:class="TextLabel" Left="1000" Top="1000" Width="50000" Height="5000" '
            b'Caption="Hi &amp; bye" Transparent="False"><ControlStyles brn:type="collection"><item><NSProps brn:type="list">'
            b"<item>'Color'</item><item>'#Theme#Colors.Color1'</item></NSProps></item></ControlStyles>"
            b'</brn:object></brn:object>')

    def form_html(self, browser, version, form, theme, data):
        f = self.lib.SysVapp_GenerateFormHtml
        f.restype = ctypes.c_int
        f.argtypes = [ctypes.c_char_p, ctypes.c_int, ctypes.c_char_p, ctypes.c_int, ctypes.c_char_p, ctypes.c_int,
                      ctypes.c_char_p, ctypes.c_char_p, ctypes.POINTER(ctypes.c_void_p), ctypes.POINTER(ctypes.c_int)]
        html = ctypes.c_void_p(1234)
        length = ctypes.c_int(-5)
        result = f(browser, version, form, len(form), None, 0, theme, data, ctypes.byref(html), ctypes.byref(length))
        if not html.value:
            return result, None, length.value
        block = ctypes.string_at(html.value, length.value)
        self.lib.SysVapp_ReleaseMemory(html, length.value)
        return result, block, length.value

    def test_form_html_for_two_browsers_with_their_own_themes(self):
        for browser, version, theme, data, colour in [
                (b"GK", 0, b"Red", b"Colors.Color1\n255\n", b"background-color:#FF0000"),
                (b"MS", 9, b"Green", b"Colors.Color1\r\n65280\r\n", b"background-color:#00FF00"),
                (b"GK", 0, b"Red", b"Colors.Color1\n16711680\n", b"background-color:#0000FF")]:
            result, block, length = self.form_html(browser, version, self.FORM, theme, data)
            self.assertEqual(result, 1)
            self.assertEqual(length, len(block))
            self.assertEqual(block[-1:], b"\x00")
            self.assertNotIn(b"\x00", block[:-1])
            self.assertIn(b'id="F_L"', block)
            self.assertIn(colour, block)
            # The form's own box has no colour: the page's background shows
            # through it, the label keeps its own.
            box = block[:block.index(b">")]
            self.assertIn(b'id="F_F"', box)
            self.assertNotIn(b"background", box)
            self.assertIn(b">Hi &amp; bye</div>\r\n", block)

    def test_a_form_that_raises_gives_an_error_result(self):
        # A form that shows itself.
        bad = (b'<brn:object brn:name="G" brn:class="TG"><brn:object brn:name="S" brn:class="SubForm" '
               b'Form="G"/></brn:object>')
        self.assertEqual(self.form_html(b"GK", 0, bad, b"Red", b""), (0, None, 0))
        # A sub-form's form is not at hand here: the sub-form stays empty
        # (the browser fills it), the form renders.
        shows = (b'<brn:object brn:name="G" brn:class="TG"><brn:object brn:name="S" brn:class="SubForm" '
                 b'Form="Other" Left="0" Top="0" Width="10000" Height="10000"/></brn:object>')
        result, block, _ = self.form_html(b"GK", 0, shows, b"Red", b"")
        self.assertEqual(result, 1)
        self.assertIn(b'id="G_S"', block)
        # The library goes on rendering.
        self.assertEqual(self.form_html(b"GK", 0, self.FORM, b"Red", b"Colors.Color1\n255\n")[0], 1)

    def test_root_page_body(self):
        g = self.lib.SysVapp_GenerateRootPageHtml
        g.restype = ctypes.c_int
        g.argtypes = [ctypes.c_char_p, ctypes.c_int, ctypes.c_char_p, ctypes.c_char_p, ctypes.c_void_p,
                      ctypes.c_char_p, ctypes.c_int, ctypes.POINTER(ctypes.c_void_p), ctypes.POINTER(ctypes.c_int)]
        html = ctypes.c_void_p()
        length = ctypes.c_int(0)
        for browser, version, alignment, body in [
                (b"MS", 6, 2, b' align="center" '),
                (b"GK", 0, 0x100, b' align="left" ')]:
            self.assertEqual(g(browser, version, b"Red", b"", None, b"", alignment, ctypes.byref(html),
                               ctypes.byref(length)), 1)
            text = ctypes.string_at(html.value, length.value)
            self.lib.SysVapp_ReleaseMemory(html, length.value)
            self.assertTrue(text.startswith(b'<body style="margin:0;padding:0;background:'), text)
            self.assertIn(b'<table id="__RootTable" ' + body + b' border="0"', text)
            self.assertTrue(text.endswith(b"</body>\r\n\x00"), text)
            self.assertEqual(b";overflow:hidden;" in text, browser == b"MS")

        # The background as the global record stores it: its theme colour,
        # a custom image at the bottom and a glare layer (not for IE 6).
        def text(value):
            return struct.pack("<i", len(value)) + value

        def number(value):
            return struct.pack("<i", value)

        image = [text(b"no-repeat"), text(b"left")]
        background = b"".join([text(b"#THEME#Colors.Color1"), number(0), text(b"photo.jpg")] + image +
                              [text(b"bottom")] + [text(b"")] * 4 + [number(50), text(b"glare")] + image +
                              [text(b"top"), number(40)])
        g.argtypes[4] = ctypes.c_char_p
        for browser, version, layers in [(b"GK", 0, 1), (b"MS", 6, 0)]:
            self.assertEqual(g(browser, version, b"Red", b"Colors.Color1\n255\n", background, b"", 2,
                               ctypes.byref(html), ctypes.byref(length)), 1)
            text_ = ctypes.string_at(html.value, length.value)
            self.lib.SysVapp_ReleaseMemory(html, length.value)
            self.assertIn(b"background:#FF0000 url('/photo.jpg?cls=res&amp;xid=') no-repeat left bottom;", text_)
            # The glare lies behind the content with its transparency (40%).
            self.assertEqual(text_.count(b'<div id="" style="position:absolute; left:0px;top:0px;right:0px;'
                                         b"bottom:0px;z-index:-1;opacity:0.60;"
                                         b"background:url('/glare.png?cls=res&amp;xid=') no-repeat"), layers)
        # A text claiming a gigabyte is refused, nothing read past it.
        broken = text(b"x") + number(0) + number(1 << 30)
        html = ctypes.c_void_p(7)
        self.assertEqual(g(b"GK", 0, b"Red", b"", broken, b"", 2, ctypes.byref(html), ctypes.byref(length)), 0)
        self.assertEqual((html.value, length.value), (None, 0))


if __name__ == "__main__":
    unittest.main()
