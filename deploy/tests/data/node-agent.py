#!/usr/bin/env python3
"""The stand-in node agent (see standin_peer.py); fixtures in agent/."""

import os
import sys

sys.dont_write_bytecode = True  # nothing written into the source tree
import standin_peer  # noqa: E402

OPERATIONS = """AddSecondaryDomainName CheckNodesStatus GetBackupsList GetLogFilesList GetNodeFileList
GetRegisteredSecondaryDomainNames LoadNodeImage LogOn NodeCommit NodeDestroy NodeRestart NodeStart NodeStop
PrivateNodeCommit RemoveSecondaryDomainName RestoreBackup SaveNodeImage""".split()

if __name__ == "__main__":
    standin_peer.main(os.path.join(os.path.dirname(os.path.abspath(__file__)), "agent"),
                      "http://www.bravel.dev/hosting", OPERATIONS)
