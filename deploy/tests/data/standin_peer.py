"""A stand-in peer of the hosting services for the deployment tests: a SOAP
server on loopback that logs every request and answers from fixtures.

Started as `<peer script> RECORD_FOLDER [CERT_FILE KEY_FILE]`, it serves
HTTP, and HTTPS when a certificate is given, on free ports of 127.0.0.1,
prints "ready <http port> <https port or 0>" once both listen, and ends when
its standard input closes.

Every request is logged before it is answered, to RECORD_FOLDER/NNNN.http
(numbered from 0001) and RECORD_FOLDER/last-request.http, as

    POST <path and query>
    SOAPAction: <action>
    Content-Type: <content type>

    <the request body, byte for byte>

with CRLF line ends. The answer comes from the peer's fixture folder: the
first segment of the path picks a scenario folder when one of that name
exists, else "ok". In the scenario folder, "<action>.xml" (text/xml) or
"<action>.txt" (text/plain) is the answer, else "_any.xml" or "_any.txt";
the file "status" holds the HTTP status (200 when there is none). An action
of the peer without any fixture gets an empty response wrapper; any other
action a 500 SOAP fault.
"""

import os
import socket
import socketserver
import ssl
import sys
import threading

ENVELOPE = ('<?xml version="1.0" encoding="utf-8"?>\r\n'
            '<SOAP-ENV:Envelope xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/" '
            'xmlns:xsd="http://www.w3.org/2001/XMLSchema" '
            'xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">'
            '<SOAP-ENV:Body>%s</SOAP-ENV:Body></SOAP-ENV:Envelope>')


class DropConnection(Exception):
    """Ends a connection without answering."""


REASONS = {200: "OK", 400: "Bad Request", 404: "Not Found", 500: "Internal Server Error"}


def read_request(sock):
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = sock.recv(65536)
        if not chunk:
            return None
        data += chunk
    head, _, body = data.partition(b"\r\n\r\n")
    lines = head.decode("latin-1").split("\r\n")
    headers = {}
    for line in lines[1:]:
        name, _, value = line.partition(":")
        headers[name.strip().lower()] = value.strip()
    length = int(headers.get("content-length", "0"))
    while len(body) < length:
        chunk = sock.recv(65536)
        if not chunk:
            return None
        body += chunk
    return lines[0], headers, body


class Peer:
    def __init__(self, fixtures, namespace, operations, record, handler=None):
        self.handler = handler
        self.fixtures = fixtures
        self.namespace = namespace
        self.operations = set(operations)
        self.record = record
        self.lock = threading.Lock()
        self.count = 0

    def log(self, path, headers, body):
        text = ("POST %s\r\nSOAPAction: %s\r\nContent-Type: %s\r\n\r\n" %
                (path, headers.get("soapaction", ""), headers.get("content-type", ""))).encode("latin-1") + body
        with self.lock:
            self.count += 1
            for name in ("%04d.http" % self.count, "last-request.http"):
                target = os.path.join(self.record, name)
                with open(target + ".part", "wb") as out:
                    out.write(text)
                os.replace(target + ".part", target)

    def scenario(self, path):
        first = path.split("?")[0].strip("/").split("/")[0]
        if first and first != "requests" and os.path.isdir(os.path.join(self.fixtures, first)):
            return os.path.join(self.fixtures, first)
        return os.path.join(self.fixtures, "ok")

    def answer(self, path, action):
        """The status, the content type and the body of the answer."""
        folder = self.scenario(path)
        status = 200
        status_file = os.path.join(folder, "status")
        if os.path.exists(status_file):
            with open(status_file) as source:
                status = int(source.read().strip())
        for name in (action, "_any"):
            for extension, content_type in ((".xml", "text/xml; charset=utf-8"), (".txt", "text/plain")):
                fixture = os.path.join(folder, name + extension)
                if os.path.exists(fixture):
                    with open(fixture, "rb") as source:
                        return status, content_type, source.read()
        if action in self.operations:
            body = '<%sResponse xmlns="%s"/>' % (action, self.namespace)
            return status, "text/xml; charset=utf-8", (ENVELOPE % body).encode("utf-8")
        fault = ("<SOAP-ENV:Fault><faultcode>SOAP-ENV:Client</faultcode>"
                 "<faultstring>Unknown operation</faultstring><detail>%s</detail></SOAP-ENV:Fault>" % action)
        return 500, "text/xml; charset=utf-8", (ENVELOPE % fault).encode("utf-8")


class Handler(socketserver.BaseRequestHandler):
    def handle(self):
        sock = self.request
        if self.server.tls:
            sock = self.server.tls.wrap_socket(sock, server_side=True)
        request = read_request(sock)
        if request is None:
            return
        request_line, headers, body = request
        peer = self.server.peer
        method, path = request_line.split(" ")[0:2]
        peer.log(path, headers, body)
        action = headers.get("soapaction", "").strip('"')
        answer = None
        if peer.handler:
            try:
                answer = peer.handler(method, path, headers, body)
            except DropConnection:
                sock.close()
                return
        status, content_type, reply = answer if answer else peer.answer(path, action)
        head = ["HTTP/1.1 %d %s" % (status, REASONS.get(status, "Status")), "Content-Type: " + content_type,
                "Content-Length: %d" % len(reply), "Connection: close", "", ""]
        sock.sendall("\r\n".join(head).encode("latin-1") + reply)
        try:
            sock.shutdown(socket.SHUT_WR)
        except OSError:
            pass


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True

    def __init__(self, peer, tls):
        super().__init__(("127.0.0.1", 0), Handler)
        self.peer = peer
        self.tls = tls

    def handle_error(self, request, client_address):
        # A client that refuses the certificate is part of the tests.
        pass


def main(fixtures, namespace, operations, handler=None):
    peer = Peer(fixtures, namespace, operations, sys.argv[1], handler)
    servers = [Server(peer, None)]
    if len(sys.argv) == 4:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(sys.argv[2], sys.argv[3])
        servers.append(Server(peer, context))
    for server in servers:
        threading.Thread(target=server.serve_forever, daemon=True).start()
    ports = [server.server_address[1] for server in servers] + [0]
    sys.stdout.write("ready %d %d\n" % (ports[0], ports[1]))
    sys.stdout.flush()
    sys.stdin.read()
    os._exit(0)
