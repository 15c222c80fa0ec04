#!/usr/bin/env python3
"""The stand-in node agent (see standin_peer.py); fixtures in agent/.

It answers from the fixtures until its record folder holds "node.json";
from then on it is a whole node, reading that file at every request:

    {"folder": node folder, "node": node (project) name,
     "database": the node database as the Firebird server names it
                 ("127.0.0.1/<port>:<path>"), "node:<file>" for a file of
                 the node folder opened by the embedded engine, or absent,
     "password_file": a file holding the server administrator's password
                      (absent for the embedded engine),
     "fail": "" | an operation answered with a SOAP fault |
             "upload" (an upload answered "####Disk full") |
             "drop:<operation>" (the connection closed unanswered)}

(a file "fail" beside it, when there is one, gives "fail" instead).

As a node it logs on (any user, key "K-node-1"), lists the node folder
with MD5 digests, keeps uploads (zlib bodies inflated) until the commit,
then applies "_BRNAgent.Update" (writes, deletes and xdelta3 patches) and
runs an uploaded "<node>.ugr" with isql-fb on the node database, serves
"cls=gbak" from a gbak metadata backup of that database and "cls=vapplog"
from the node folder's "logs" folder, and writes one
line per event into RECORD_FOLDER/node.log.
"""

import hashlib
import json
import os
import struct
import subprocess
import sys
import tempfile
import threading
import urllib.parse
import zlib

sys.dont_write_bytecode = True  # nothing written into the source tree
import standin_peer  # noqa: E402

OPERATIONS = """AddSecondaryDomainName CheckNodesStatus GetBackupsList GetLogFilesList GetNodeFileList
GetRegisteredSecondaryDomainNames LoadNodeImage LogOn NodeCommit NodeDestroy NodeRestart NodeStart NodeStop
PrivateNodeCommit RemoveSecondaryDomainName RestoreBackup SaveNodeImage""".split()
NAMESPACE = "http://www.bravel.dev/hosting"
SESSION_KEY = "K-node-1"
RECORD = sys.argv[1] if len(sys.argv) > 1 else "."
LOCK = threading.Lock()


def event(text):
    with open(os.path.join(RECORD, "node.log"), "a") as log:
        log.write(text + "\n")


def config():
    try:
        with open(os.path.join(RECORD, "node.json")) as source:
            conf = json.load(source)
    except FileNotFoundError:
        return None
    # A file "fail" in the record folder overrides the fault of node.json,
    # so that a walk can switch it between two runs.
    try:
        with open(os.path.join(RECORD, "fail")) as source:
            conf["fail"] = source.read().strip()
    except FileNotFoundError:
        pass
    return conf


def envelope(body):
    return 200, "text/xml; charset=utf-8", (standin_peer.ENVELOPE % body).encode("utf-8")


def response(action, inner=""):
    return envelope('<%sResponse xmlns="%s">%s</%sResponse>' % (action, NAMESPACE, inner, action))


def fault(detail):
    return envelope("<SOAP-ENV:Fault><faultcode>SOAP-ENV:Server</faultcode><faultstring>%s</faultstring>"
                    "<detail>%s</detail></SOAP-ENV:Fault>" % (detail, detail))


def text_answer(text):
    return 200, "text/plain", text.encode("utf-8")


def node_path(folder, name):
    """The path of a ".\\a\\b" name inside the node folder, None when it would leave it."""
    if not name.startswith(".\\") or "/" in name or "\0" in name:
        return None
    parts = name[2:].split("\\")
    if any(part in ("", ".", "..") for part in parts):
        return None
    return os.path.join(folder, *parts)


def file_list(folder):
    items = []
    for root, dirs, files in os.walk(folder):
        dirs.sort()
        for name in sorted(files):
            path = os.path.join(root, name)
            relative = os.path.relpath(path, folder).replace(os.sep, "\\")
            with open(path, "rb") as source:
                digest = hashlib.md5(source.read()).hexdigest()
            items.append('<item><Filename xsi:type="xsd:string">.\\%s</Filename>'
                         '<Checksum xsi:type="xsd:string">%s</Checksum></item>' % (relative, digest))
    return '<pFiles xsi:type="TFileAttributes">%s</pFiles>' % "".join(items)


def password_args(conf):
    if "password_file" not in conf:
        return ["-user", "SYSDBA"]
    return ["-user", "SYSDBA", "-fetch_password", conf["password_file"]]


def database_name(conf):
    """The node database: a server's "host/port:path", or "node:<file>" in the node folder (embedded)."""
    name = conf.get("database", "")
    if name.startswith("node:"):
        return os.path.join(conf["folder"], name[5:])
    return name


def apply_update(folder, package):
    with open(package, "rb") as source:
        data = source.read()
    at = 0

    def integer():
        nonlocal at
        value = struct.unpack_from("<I", data, at)[0]
        at += 4
        return value

    def string():
        nonlocal at
        size = integer()
        text = data[at:at + size].decode("utf-8")
        at += size
        return text

    while True:
        code = integer()
        if code == 0:
            break
        name = string()
        target = node_path(folder, name)
        if target is None:
            raise ValueError("bad name " + name)
        if code == 1:
            if os.path.exists(target):
                os.remove(target)
            event("delete " + name)
            continue
        size = integer()
        content = data[at:at + size]
        at += size
        os.makedirs(os.path.dirname(target), exist_ok=True)
        if code == 2:
            with open(target, "wb") as out:
                out.write(content)
            event("write " + name)
        elif code == 3:
            with tempfile.TemporaryDirectory() as scratch:
                delta = os.path.join(scratch, "delta")
                patched = os.path.join(scratch, "patched")
                with open(delta, "wb") as out:
                    out.write(content)
                subprocess.run(["xdelta3", "-d", "-f", "-s", target, delta, patched], check=True)
                os.replace(patched, target)
            event("patch " + name)
        else:
            raise ValueError("bad code %d" % code)
    count = integer()
    listed = [string() for _ in range(count)]
    event("listed %d" % len(listed))


def commit(conf, action):
    pending = os.path.join(RECORD, "pending")
    folder = conf["folder"]
    package = os.path.join(pending, "_BRNAgent.Update")
    if os.path.exists(package):
        apply_update(folder, package)
        os.remove(package)
    script = os.path.join(pending, conf.get("node", "") + ".ugr")
    if os.path.exists(script) and conf.get("database"):
        result = subprocess.run(["isql-fb", "-q", "-bail", "-i", script] + password_args(conf) + [database_name(conf)],
                                capture_output=True, text=True)
        event("ugr %d %s" % (result.returncode, (result.stdout + result.stderr).strip().replace("\n", " ")))
        os.remove(script)
    event(action)


def soap(conf, action, body):
    if conf.get("fail") == action:
        event(action + " fault")
        return fault("The node refused " + action + ".")
    if conf.get("fail") == "drop:" + action:
        event(action + " dropped")
        raise standin_peer.DropConnection()
    if action == "LogOn":
        event("LogOn")
        return response(action, '<pSessionKey xsi:type="xsd:string">%s</pSessionKey>' % SESSION_KEY)
    if action == "GetNodeFileList":
        event(action)
        return response(action, file_list(conf["folder"]))
    if action in ("NodeCommit", "PrivateNodeCommit"):
        commit(conf, action)
        return response(action)
    event(action)
    return response(action)


def upload(conf, query, body):
    if query.get("pSessionKey") != SESSION_KEY or query.get("pNodeName") != conf.get("node"):
        return text_answer("####Invalid session")
    name = query.get("pFilename", "")
    if "/" in name or "\\" in name or name in ("", ".", ".."):
        return text_answer("####Bad file name")
    if conf.get("fail") == "upload":
        event("upload " + name + " refused")
        return text_answer("####Disk full")
    if "pUncompressedSize" in query:
        body = zlib.decompress(body)
        if len(body) != int(query["pUncompressedSize"]):
            return text_answer("####Size mismatch")
    pending = os.path.join(RECORD, "pending")
    os.makedirs(pending, exist_ok=True)
    with open(os.path.join(pending, name), "wb") as out:
        out.write(body)
    event("upload " + name + (" compressed" if "pUncompressedSize" in query else ""))
    return text_answer("OK")


def metadata(conf, query):
    if query.get("pSessionKey") != SESSION_KEY:
        return text_answer("####Invalid session")
    if not conf.get("database"):
        return text_answer("####7##The node has no database.")
    with tempfile.TemporaryDirectory() as scratch:
        backup = os.path.join(scratch, "node.fbk")
        result = subprocess.run(["gbak", "-b", "-m"] + password_args(conf) + [database_name(conf), backup],
                                capture_output=True, text=True)
        if result.returncode != 0:
            return text_answer("####1##" + (result.stdout + result.stderr).strip())
        with open(backup, "rb") as source:
            event("gbak")
            return 200, "application/octet-stream", source.read()


def server_log(conf, query):
    """A file of the node folder's "logs" folder."""
    name = query.get("pLogFileName", "")
    if query.get("pSessionKey") != SESSION_KEY:
        return text_answer("####Invalid session")
    path = os.path.join(conf["folder"], "logs", name)
    if "/" in name or "\\" in name or name in ("", ".", "..") or not os.path.isfile(path):
        return text_answer("####No such log file")
    event("log " + name)
    with open(path, "rb") as source:
        return 200, "text/plain", source.read()


def handle(method, path, headers, body):
    conf = config()
    if conf is None:
        return None
    address = urllib.parse.urlsplit(path)
    query = dict(urllib.parse.parse_qsl(address.query, keep_blank_values=True))
    with LOCK:
        if method == "POST" and query.get("cls") == "soap":
            return soap(conf, headers.get("soapaction", "").strip('"'), body)
        if method == "POST" and query.get("cls") == "filetransfer":
            return upload(conf, query, body)
        if method == "GET" and query.get("cls") == "gbak":
            return metadata(conf, query)
        if method == "GET" and query.get("cls") == "vapplog":
            return server_log(conf, query)
    return 404, "text/plain", b"####Unknown request"


if __name__ == "__main__":
    standin_peer.main(os.path.join(os.path.dirname(os.path.abspath(__file__)), "agent"), NAMESPACE, OPERATIONS,
                      handle)
