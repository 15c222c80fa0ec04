#!/usr/bin/env python3
"""The deploy tool on a copy of the sample project against the stand-in
account service and the stand-in node (deploy/tests/data) on loopback.

    test_deploy_tool.py DEPLOY_TOOL STANDIN_FOLDER SAMPLE_FOLDER

A launch that builds the project with the program's own build, then an
update after a new build: the account service sees the
log-on before the allocation, the node the log-on, the package and the
commit in that order; after each run the node folder holds the
synchronised files as the project has them, and the update sends the
server module as a delta against its cached copy. Then the node image:
unzip lists the tree, the backup and the info file, and gbak restores the
backup.
"""

import hashlib
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

TOOL, STANDINS, SAMPLE = sys.argv[1:4]
del sys.argv[1:4]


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
        assert ready[0] == "ready", ready
        self.http, self.https = int(ready[1]), int(ready[2])

    def stop(self):
        self.process.stdin.close()
        self.process.wait()

    def read(self, name):
        path = os.path.join(self.folder, name)
        if not os.path.exists(path):
            return ""
        with open(path, encoding="latin-1") as source:
            return source.read()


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


class DeployTool(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="deploy-tool-")
        self.account = Peer("account-service.py", self.scratch + "/account")
        self.node = Peer("node-agent.py", self.scratch + "/agent")
        self.project = self.scratch + "/Sample"
        os.makedirs(self.project)
        for name in ("Sample.bvp", "Sample.Bvd"):
            shutil.copy(os.path.join(SAMPLE, name), self.project)
        shutil.copytree(os.path.join(SAMPLE, "_Sample Source"), self.project + "/_Sample Source")
        os.makedirs(self.project + "/_SampleLanguages")
        with open(self.project + "/_SampleLanguages/fr.txt", "w") as out:
            out.write("bonjour")
        self.nodefolder = self.scratch + "/node"
        os.makedirs(self.nodefolder)
        with open(self.node.folder + "/node.json", "w") as out:
            out.write('{"folder": "%s", "node": "Sample", "database": "node:Sample.Bvd"}' % self.nodefolder)
        with open(self.scratch + "/ca.pem", "w") as out:
            out.write(self.account.read("cert.pem") + self.node.read("cert.pem"))
        with open(self.scratch + "/password", "w") as out:
            out.write("secret\n")
        self.env = dict(os.environ, XDG_DATA_HOME=self.scratch + "/home")

    def tearDown(self):
        self.account.stop()
        self.node.stop()
        shutil.rmtree(self.scratch, ignore_errors=True)

    def rebuild(self):
        """A new build of the server program and the resource file, as far as their bytes go."""
        for name in ("sample", "Sample.Bvr"):
            with open(os.path.join(self.project, name), "ab") as out:
                out.write(b"build 2")

    def tool(self, *arguments):
        wrapper = os.environ.get("DEPLOY_TOOL_WRAPPER", "").split()
        result = subprocess.run(wrapper + [TOOL] + list(arguments), capture_output=True, text=True, env=self.env,
                                cwd=self.scratch)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        return result.stdout

    def run_tool(self, *extra):
        return self.tool("run", self.project + "/Sample.bvp", "--account",
                         "https://127.0.0.1:%d/node/?cls=soap" % self.account.https, "--ca", self.scratch + "/ca.pem",
                         "--agent-port", str(self.node.https), "--user", "ada", "--password-file",
                         self.scratch + "/password", "--app-domain", "shop", *extra)

    def synchronised(self, relative):
        # The database is sent once and then only upgraded; the engine
        # changes its file's pages as it is used, so it is compared apart.
        return relative in ("sample", "Sample.Bvr") or relative.startswith("_SampleLanguages")

    def node_files(self):
        files = tree(self.nodefolder, lambda r: r != "Sample.Bvd")
        self.assertTrue(os.path.exists(self.nodefolder + "/Sample.Bvd"))
        return files

    def test_launch_update_and_image(self):
        # The first run builds the project with the program's own build.
        out = self.run_tool()
        self.assertTrue(os.path.exists(self.project + "/sample"))
        self.assertIn("Your Site was Successfully Launched.", out)
        self.assertIn("SOAPAction: ADSLogin", self.account.read("0001.http"))
        self.assertIn("SOAPAction: AllocateNode", self.account.read("0002.http"))
        self.assertNotIn("secret", self.account.read("0001.http"))
        log = self.node.read("node.log")
        self.assertLess(log.index("LogOn\n"), log.index("upload _BRNAgent.Update"), log)
        self.assertLess(log.index("upload _BRNAgent.Update"), log.index("NodeCommit\n"), log)
        self.assertEqual(self.node_files(), tree(self.project, self.synchronised))

        self.rebuild()
        os.remove(self.node.folder + "/node.log")
        out = self.run_tool("--update", "--agent-domain", "127.0.0.1", "--node", "N-9", "--no-compile")
        self.assertIn("Your Site was Successfully Updated.", out)
        self.assertIn("3 .\\sample", out)
        log = self.node.read("node.log")
        self.assertIn("patch .\\sample\n", log)
        self.assertIn("patch .\\Sample.Bvr\n", log)
        self.assertIn("gbak\n", log)
        self.assertIn("ugr 0", log)
        self.assertEqual(self.node_files(), tree(self.project, self.synchronised))
        with open(self.project + "/sample", "rb") as source:
            digest = hashlib.md5(source.read()).hexdigest()
        self.assertTrue(os.path.exists(self.project + "/_SampleDeployment/Cache_%s" % digest))
        self.assertFalse(os.path.exists(self.project + "/_SampleDeployment/error.log"))

        image = self.tool("image", self.project + "/Sample.bvp").strip()
        self.assertEqual(os.path.basename(image), "Sample_1.0.0.0.BRImage")
        listing = subprocess.run(["unzip", "-l", image], capture_output=True, text=True, check=True).stdout
        for name in ("_BRImage.Info", "Sample._gbak", "sample", "Sample.Bvr", "_SampleLanguages/fr.txt"):
            self.assertIn(name, listing)
        self.assertNotIn("_Sample Source", listing)
        unpacked = self.scratch + "/unpacked"
        subprocess.run(["unzip", "-q", image, "-d", unpacked], check=True)
        restored = subprocess.run(["gbak", "-c", "-user", "SYSDBA", unpacked + "/Sample._gbak",
                                   unpacked + "/restored.fdb"], capture_output=True, text=True, env=self.env)
        self.assertEqual(restored.returncode, 0, restored.stdout + restored.stderr)


if __name__ == "__main__":
    unittest.main()
