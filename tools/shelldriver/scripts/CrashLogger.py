"""A stand-in crash-report service on 127.0.0.1: prints its port, then
appends the body of every POST to the file it is given and answers with an
empty ReportException response."""
import http.server
import sys

LOG = sys.argv[1]
RESPONSE = (b'<?xml version="1.0" encoding="utf-8"?>'
            b'<soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/"><soap:Body>'
            b'<ReportExceptionResponse xmlns="http://tempuri.org/"/></soap:Body></soap:Envelope>')


class Handler(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        with open(LOG, "ab") as log:
            log.write(b"SOAPAction: " + self.headers.get("SOAPAction", "").encode() + b"\n")
            log.write(body + b"\n")
        self.send_response(200)
        self.send_header("Content-Type", "text/xml; charset=utf-8")
        self.send_header("Content-Length", str(len(RESPONSE)))
        self.end_headers()
        self.wfile.write(RESPONSE)

    def log_message(self, *args):
        pass


server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
