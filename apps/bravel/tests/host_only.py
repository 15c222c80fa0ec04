#!/usr/bin/env python3
"""The local host of `bravel --host-only` over loopback: the index page, the
port fallback written to both Listen lines, HTTPS, paths that climb out of
the served folders, and console texts. Two programs run at once, so the
second always finds the first one's ports busy."""
import argparse
import glob
import os
import shutil
import signal
import socket
import ssl
import subprocess
import sys
import tempfile
import urllib.request


def start(bravel, home, *args):
    env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"), QT_QPA_PLATFORM="offscreen")
    process = subprocess.Popen([bravel, "--host-only", *args], stdout=subprocess.PIPE, text=True, env=env)
    line = process.stdout.readline()
    if not line.startswith("Local host: "):
        process.kill()
        sys.exit("no start line: %r" % line)
    urls = line.split()[2:]
    return process, int(urls[0].rsplit(":", 1)[1].strip("/")), int(urls[1].rsplit(":", 1)[1].strip("/"))


def raw_get(port, target):
    with socket.create_connection(("127.0.0.1", port), timeout=30) as connection:
        connection.sendall(("GET %s HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n" % target).encode())
        data = b""
        while True:
            chunk = connection.recv(65536)
            if not chunk:
                break
            data += chunk
    return int(data[9:12]), data


def conf_of(home, pid):
    found = glob.glob(os.path.join(home, "data", "**", "_PID%d" % pid, "httpd.conf"), recursive=True)
    if not found:
        sys.exit("no httpd.conf for process %d" % pid)
    with open(found[0], newline="") as f:
        return f.read()


def check(condition, what):
    if not condition:
        sys.exit("FAILED: " + what)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bravel", required=True)
    options = parser.parse_args()
    home = tempfile.mkdtemp(prefix="bravel-hostonly-")
    processes = []
    try:
        first, http1, https1 = start(options.bravel, home)
        processes.append(first)
        second, http2, https2 = start(options.bravel, home)
        processes.append(second)
        check(http1 != http2 and https1 != https2, "the second host took other ports")
        for process, http, https in ((first, http1, https1), (second, http2, https2)):
            if 8119 <= http <= 8218:
                conf = conf_of(home, process.pid)
                listen = [line.split()[1] for line in conf.split("\r\n") if line.startswith("Listen ")]
                check(listen[:2] == ["localhost:%d" % http, "127.0.0.1:%d" % http], "Listen lines %r" % listen)
                check(listen[2:] == ["localhost:%d" % https, "127.0.0.1:%d" % https], "Listen lines %r" % listen)

        page = urllib.request.urlopen("http://127.0.0.1:%d/" % http1, timeout=30).read().decode()
        check(page.startswith("<html><head></head><body><b>Bravel</b>"), "page frame: %r" % page[:80])
        check("<b>Process ID:</b>%d<br>" % first.pid in page, "process id in the frame")

        context = ssl.create_default_context()
        context.check_hostname = False
        context.verify_mode = ssl.CERT_NONE
        secure = urllib.request.urlopen("https://127.0.0.1:%d/" % https1, timeout=30, context=context).read()
        check(b"</body></html>" in secure, "HTTPS answer")

        for target in ("/../../etc/passwd", "/%2e%2e/%2e%2e/etc/passwd", "/etc/passwd", "/..%2f..%2fetc/passwd"):
            status, data = raw_get(http1, target)
            check(status in (400, 404) and b"root:" not in data, "%s gave %d" % (target, status))

        request = urllib.request.Request("http://127.0.0.1:%d/?cls=db%%67" % http1, data=b"hello console")
        check(urllib.request.urlopen(request, timeout=30).status == 200, "console answer")
        check(first.stdout.readline().rstrip("\n") == "hello console", "console text on the output")

        for process in processes:
            process.send_signal(signal.SIGTERM)
            check(process.wait(timeout=30) == 0, "clean stop")
        processes = []
    finally:
        for process in processes:
            process.kill()
            process.wait()
        shutil.rmtree(home, ignore_errors=True)
    print("ok")


if __name__ == "__main__":
    main()
