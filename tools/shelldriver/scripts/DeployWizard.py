#!/usr/bin/env python3
"""The deployment wizard of the program against the stand-in account service
and the stand-in node of deploy/tests/data, on loopback.

    DeployWizard.py DRIVER HOME SCRIPT_FOLDER STANDIN_FOLDER OUT.json

Starts both stand-ins (https, with a certificate made here), runs
DeployWizard.txt in a fresh home (log on, server, name, agreement, launch),
compares the node folder with the files the build made, then makes the node
refuse uploads and runs DeployWizardAgain.txt in the same home (no
agreement page, "Your Site was not Launched."), then DeployWizardTaken.txt
(a domain another site has: refused forward, Back still works) and
DeployWizardDemo.txt (only "Demonstration" offered: "Unavailable", the
server page cannot be left). A
stand-in "xdg-open" on
PATH notes what the wizard opens: the site's address after the launch,
nothing after the failure. The failure's line is in the environment log.
"""

import os
import shutil
import subprocess
import sys
import tempfile

DRIVER, HOME, SCRIPTS, STANDINS, OUT = sys.argv[1:6]


def fail(text):
    print("FAILED: " + text)
    sys.exit(1)


class Peer:
    """A stand-in peer serving http and https on loopback, logging into its folder."""

    def __init__(self, script, folder):
        self.folder = folder
        os.makedirs(folder)
        subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                        "-nodes", "-keyout", folder + "/key.pem", "-out", folder + "/cert.pem", "-days", "2",
                        "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"],
                       check=True, capture_output=True)
        self.process = subprocess.Popen([sys.executable, os.path.join(STANDINS, script), folder,
                                         folder + "/cert.pem", folder + "/key.pem"],
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        ready = self.process.stdout.readline().split()
        if not ready or ready[0] != "ready":
            fail("%s did not start: %s" % (script, ready))
        self.https = int(ready[2])

    def stop(self):
        self.process.stdin.close()
        self.process.wait()


def tree(folder, keep):
    files = {}
    for root, dirs, names in os.walk(folder):
        dirs[:] = [d for d in dirs if not d.startswith(".")]
        for name in names:
            path = os.path.join(root, name)
            relative = os.path.relpath(path, folder)
            if keep(relative):
                with open(path, "rb") as source:
                    files[relative] = source.read()
    return files


def synchronised(relative):
    # What a launch sends: the server program, the resource file and the
    # languages; the database goes once and the engine changes its pages.
    return relative in ("sample", "Sample.Bvr") or relative.startswith("_SampleLanguages")


def opened(scratch):
    path = scratch + "/opened"
    if not os.path.exists(path):
        return []
    with open(path) as source:
        return source.read().split()


def main():
    scratch = tempfile.mkdtemp(prefix="deploy-wizard-")
    account = node = None
    try:
        account = Peer("account-service.py", scratch + "/account")
        node = Peer("node-agent.py", scratch + "/agent")
        nodefolder = scratch + "/node"
        os.makedirs(nodefolder)
        with open(node.folder + "/node.json", "w") as out:
            out.write('{"folder": "%s", "node": "Sample", "database": "node:Sample.Bvd"}' % nodefolder)
        with open(scratch + "/ca.pem", "w") as out:
            for peer in (account, node):
                with open(peer.folder + "/cert.pem") as source:
                    out.write(source.read())
        os.makedirs(scratch + "/bin")
        with open(scratch + "/bin/xdg-open", "w") as out:
            out.write('#!/bin/sh\necho "$@" >> "%s/opened"\n' % scratch)
        os.chmod(scratch + "/bin/xdg-open", 0o755)
        env = dict(os.environ,
                   PATH=scratch + "/bin:" + os.environ.get("PATH", ""),
                   DEPLOY_ACCOUNT_URL="https://127.0.0.1:%d/wizard/?cls=soap" % account.https,
                   DEPLOY_TAKEN_URL="https://127.0.0.1:%d/taken/?cls=soap" % account.https,
                   DEPLOY_DEMO_URL="https://127.0.0.1:%d/demo/?cls=soap" % account.https,
                   DEPLOY_ACCOUNT_RECORD=account.folder,
                   DEPLOY_CA_FILE=scratch + "/ca.pem",
                   DEPLOY_AGENT_PORT=str(node.https))

        result = subprocess.run([DRIVER, "--fresh-home", HOME, SCRIPTS + "/DeployWizard.txt", OUT], env=env)
        if result.returncode != 0:
            fail("DeployWizard.txt")
        project = HOME + "/work/Sample"
        built = tree(project, synchronised)
        if "sample" not in built:
            fail("the build made no server program")
        if not os.path.exists(nodefolder + "/Sample.Bvd"):
            fail("the node has no database")
        if tree(nodefolder, lambda r: r != "Sample.Bvd") != built:
            fail("the node folder differs from the built files: %s against %s" %
                 (sorted(tree(nodefolder, lambda r: True)), sorted(built)))
        with open(node.folder + "/node.log") as source:
            log = source.read()
        if not (log.index("LogOn\n") < log.index("upload _BRNAgent.Update") < log.index("NodeCommit\n")):
            fail("the node saw the launch out of order:\n" + log)
        if opened(scratch) != ["https://Sample.adaspace.bravelspace.net"]:
            fail("Finish opened %s" % opened(scratch))
        print("the node folder holds the built files")

        with open(node.folder + "/fail", "w") as out:
            out.write("upload")
        result = subprocess.run([DRIVER, "--home", HOME, SCRIPTS + "/DeployWizardAgain.txt",
                                 OUT.replace(".json", "Again.json")], env=env)
        if result.returncode != 0:
            fail("DeployWizardAgain.txt")
        if opened(scratch) != ["https://Sample.adaspace.bravelspace.net"]:
            fail("Finish after the failure opened %s" % opened(scratch)[1:])
        lines = []
        logs = [os.path.join(root, name) for root, _, names in os.walk(HOME) for name in names
                if os.path.basename(root) == "Log" and name.startswith("Bravel_")]
        for name in logs:
            with open(name, encoding="latin-1") as source:
                lines += [line for line in source.read().splitlines() if "<Deployment Waizrd>" in line]
        if len(lines) != 1 or "Disk full" not in lines[0]:
            fail("the environment log's deployment lines: %s" % lines)
        print("the failed run is logged and opened nothing")

        result = subprocess.run([DRIVER, "--home", HOME, SCRIPTS + "/DeployWizardTaken.txt",
                                 OUT.replace(".json", "Taken.json")], env=env)
        if result.returncode != 0:
            fail("DeployWizardTaken.txt")
        result = subprocess.run([DRIVER, "--home", HOME, SCRIPTS + "/DeployWizardDemo.txt",
                                 OUT.replace(".json", "Demo.json")], env=env)
        if result.returncode != 0:
            fail("DeployWizardDemo.txt")
    finally:
        for peer in (account, node):
            if peer:
                peer.stop()
        shutil.rmtree(scratch, ignore_errors=True)


main()
