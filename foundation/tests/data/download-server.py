#!/usr/bin/env python3
"""A download test server on loopback for the download tests.

Usage: download-server.py CERT_FILE KEY_FILE

Serves HTTP and HTTPS on free ports of 127.0.0.1, prints
"ready <http port> <https port>" once both listen, and ends when its
standard input closes. One request per connection. The path picks the
answer:

  /file?size=N     200 with N bytes of "0123456789..." (1000 by default)
  /chunked?size=N  the same without a length, in chunks
  /moved           302 to /file
  /loop/K          302 to /loop/K+1, for ever
  /to-http         302 to /file on the plain HTTP port
"""

import socket
import socketserver
import ssl
import sys
import threading
import urllib.parse


def payload(size):
    return (b"0123456789" * (size // 10 + 1))[:size]


def answer(path, ports):
    """The status, extra header lines and body (None: chunked payload)."""
    url = urllib.parse.urlsplit(path)
    size = int(urllib.parse.parse_qs(url.query).get("size", ["1000"])[0])
    if url.path == "/file":
        return 200, [], payload(size)
    if url.path == "/chunked":
        return 200, ["Transfer-Encoding: chunked"], None, size
    if url.path == "/moved":
        return 302, ["Location: /file"], b""
    if url.path.startswith("/loop/"):
        step = int(url.path[len("/loop/"):]) + 1
        return 302, ["Location: /loop/%d" % step], b""
    if url.path == "/to-http":
        return 302, ["Location: http://127.0.0.1:%d/file" % ports[0]], b""
    return 404, [], b"not found"


class Handler(socketserver.BaseRequestHandler):
    def handle(self):
        sock = self.request
        try:
            if self.server.tls:
                sock = self.server.tls.wrap_socket(sock, server_side=True)
            data = b""
            while b"\r\n\r\n" not in data:
                chunk = sock.recv(65536)
                if not chunk:
                    return
                data += chunk
            path = data.split(b"\r\n", 1)[0].split(b" ")[1].decode("latin-1")
            reply = answer(path, self.server.ports)
            status, headers = reply[0], reply[1]
            head = "HTTP/1.1 %d X\r\nConnection: close\r\n" % status
            if reply[2] is not None:
                head += "Content-Length: %d\r\n" % len(reply[2])
            head += "".join(line + "\r\n" for line in headers) + "\r\n"
            sock.sendall(head.encode("latin-1"))
            if reply[2] is not None:
                sock.sendall(reply[2])
            else:
                body = payload(reply[3])
                for start in range(0, len(body), 4096):
                    piece = body[start:start + 4096]
                    sock.sendall(b"%x\r\n%s\r\n" % (len(piece), piece))
                sock.sendall(b"0\r\n\r\n")
        except (OSError, ssl.SSLError):
            pass  # the client went away (a refused download does)


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, tls, ports):
        super().__init__(("127.0.0.1", 0), Handler)
        self.tls = tls
        self.ports = ports

    def handle_error(self, request, client_address):
        pass


def main():
    tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    tls.load_cert_chain(sys.argv[1], sys.argv[2])
    ports = []
    servers = [Server(None, ports), Server(tls, ports)]
    ports.extend(server.server_address[1] for server in servers)
    for server in servers:
        threading.Thread(target=server.serve_forever, daemon=True).start()
    sys.stdout.write("ready %d %d\n" % (ports[0], ports[1]))
    sys.stdout.flush()
    sys.stdin.read()


if __name__ == "__main__":
    main()
