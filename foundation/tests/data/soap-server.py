#!/usr/bin/env python3
"""A SOAP test server on loopback for the SOAP client tests.

Usage: soap-server.py RECORD_FOLDER [CERT_FILE KEY_FILE]

Serves HTTP, and HTTPS when a certificate is given, on free ports of
127.0.0.1, prints "ready <http port> <https port or 0>" once both listen,
and ends when its standard input closes. Every request is written byte for
byte to RECORD_FOLDER/last-request.http before it is answered, one request
per connection. The path picks the answer:

  /echo        200, the request's method element echoed back as
               "m:<name>Response" (namespace "urn:echo")
  /echo-gzip   the same without an XML declaration, gzip-encoded; 400 when
               the request does not accept gzip
  /fault-500   500 with a SOAP 1.1 fault (lower-case part names)
  /fault-200   200 with a fault written with the parts "SOAP-ENV:FaultCode"...
  /html-500    500 with an HTML page
  /text-200    200 with plain text
  /xml-200     200 with XML that is not an envelope
  /malformed   200 with an envelope that is not well-formed
  /empty       202 without a body
  /redirect    302 to /echo
"""

import gzip
import os
import re
import socket
import socketserver
import ssl
import sys
import threading

ENVELOPE_NS = "http://schemas.xmlsoap.org/soap/envelope/"


def envelope(body, declaration=True):
    text = ('<soap:Envelope xmlns:soap="%s" '
            'xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">'
            '<soap:Body>%s</soap:Body></soap:Envelope>' % (ENVELOPE_NS, body))
    if declaration:
        text = '<?xml version="1.0" encoding="utf-8"?>\r\n' + text
    return text.encode("utf-8")


METHOD = re.compile(rb"<SOAP-ENV:Body>\s*<([\w:.-]+)([^>]*?)(/>|>(.*)</\1>)\s*</SOAP-ENV:Body>", re.S)


def echo(body):
    found = METHOD.search(body)
    if not found:
        return None
    name = found.group(1).decode("utf-8").split(":")[-1]
    inner = (found.group(4) or b"").decode("utf-8")
    return envelope('<m:%sResponse xmlns:m="urn:echo">%s</m:%sResponse>' % (name, inner, name))


FAULT_500 = envelope("<soap:Fault><faultcode>soap:Server</faultcode>"
                     "<faultstring>Division by zero &amp; more</faultstring>"
                     "<faultactor>urn:calculator</faultactor>"
                     "<detail>line 12</detail></soap:Fault>")
FAULT_200 = envelope("<SOAP-ENV:Fault xmlns:SOAP-ENV=\"%s\">"
                     "<SOAP-ENV:FaultCode>SOAP-ENV:Client</SOAP-ENV:FaultCode>"
                     "<SOAP-ENV:FaultString>Unknown account</SOAP-ENV:FaultString>"
                     "<SOAP-ENV:FaultActor>urn:accounts</SOAP-ENV:FaultActor>"
                     "<SOAP-ENV:FaultDetail>id 7</SOAP-ENV:FaultDetail>"
                     "</SOAP-ENV:Fault>" % ENVELOPE_NS)
REASONS = {200: "OK", 202: "Accepted", 302: "Found", 400: "Bad Request", 404: "Not Found",
           500: "Internal Server Error"}


def answer(path, headers, body):
    """The status, extra header lines and body of the answer."""
    xml = "Content-Type: text/xml; charset=utf-8"
    if path == "/echo":
        reply = echo(body)
        return (200, [xml], reply) if reply else (400, [], b"no method element")
    if path == "/echo-gzip":
        if "gzip" not in headers.get("accept-encoding", ""):
            return 400, [], b"gzip not accepted"
        reply = echo(body)
        if not reply:
            return 400, [], b"no method element"
        reply = reply[reply.index(b"<soap:Envelope"):]
        return 200, [xml, "Content-Encoding: gzip"], gzip.compress(reply)
    if path == "/fault-500":
        return 500, [xml], FAULT_500
    if path == "/fault-200":
        return 200, [xml], FAULT_200
    if path == "/html-500":
        return 500, ["Content-Type: text/html"], b"<html><body>Server error<br></body></html>"
    if path == "/text-200":
        return 200, ["Content-Type: text/plain"], b"Service is up"
    if path == "/xml-200":
        return 200, [xml], b'<?xml version="1.0"?><status>up</status>'
    if path == "/malformed":
        return 200, [xml], b'<?xml version="1.0"?><soap:Envelope><soap:Body></soap:Envelope>'
    if path == "/empty":
        return 202, [], b""
    if path == "/redirect":
        return 302, ["Location: /echo"], b""
    return 404, ["Content-Type: text/plain"], b"not found"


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
        data += chunk
    return lines[0], headers, body, data


class Handler(socketserver.BaseRequestHandler):
    def handle(self):
        sock = self.request
        if self.server.tls:
            sock = self.server.tls.wrap_socket(sock, server_side=True)
        request = read_request(sock)
        if request is None:
            return
        request_line, headers, body, raw = request
        record = os.path.join(self.server.record, "last-request.http")
        with open(record + ".part", "wb") as out:
            out.write(raw)
        os.replace(record + ".part", record)
        path = request_line.split(" ")[1]
        status, extra, reply = answer(path, headers, body)
        head = ["HTTP/1.1 %d %s" % (status, REASONS[status])] + extra + [
            "Content-Length: %d" % len(reply), "Connection: close", "", ""]
        sock.sendall("\r\n".join(head).encode("latin-1") + reply)
        try:
            sock.shutdown(socket.SHUT_WR)
        except OSError:
            pass


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True

    def __init__(self, record, tls):
        super().__init__(("127.0.0.1", 0), Handler)
        self.record = record
        self.tls = tls

    def handle_error(self, request, client_address):
        # A client that gives up a handshake (an untrusted certificate) is
        # part of the tests.
        pass


def main():
    record = sys.argv[1]
    servers = [Server(record, None)]
    if len(sys.argv) == 4:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(sys.argv[2], sys.argv[3])
        servers.append(Server(record, context))
    for server in servers:
        threading.Thread(target=server.serve_forever, daemon=True).start()
    ports = [server.server_address[1] for server in servers] + [0]
    sys.stdout.write("ready %d %d\n" % (ports[0], ports[1]))
    sys.stdout.flush()
    sys.stdin.read()
    os._exit(0)


if __name__ == "__main__":
    main()
