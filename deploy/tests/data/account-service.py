#!/usr/bin/env python3
"""The stand-in hosting account service (see standin_peer.py); fixtures in
account/."""

import os
import sys

sys.dont_write_bytecode = True  # nothing written into the source tree
import standin_peer  # noqa: E402

OPERATIONS = """AddDomainName AddNotification ADSLogin AllocateNode CreateNewAccount DeallocateNode
DeleteNode GetAccountAssets GetAccountInfo GetDeploymentOptions GetEvents GetNodeAllocationRecords
GetNotifications GetRegisteredDomainNames GetServerAllocationRecords GetSessionInfo GetStoreSupplierItems
GetTimeZoneInfo GetUserEmailByID Login Logout ProvideAccessToNode ProvideAccessToServer RegisterEvent
RemoveAccessToNode RemoveAccessToServer RemoveDomainName RenameServer ResetPassword SetBravelSpaceDomainName
SetNodeDeploymentState UpdateAccountInfo UpdateNodeDescription UpdateUsernamePassword
ValidateSFAdminSession""".split()

if __name__ == "__main__":
    standin_peer.main(os.path.join(os.path.dirname(os.path.abspath(__file__)), "account"),
                      "http://www.bravel.dev/hosting", OPERATIONS)
