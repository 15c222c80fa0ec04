// The checks a project runs before it opens a Firebird database (its
// one-file store or its application database): a server of the supported
// version answers and the login works; the user is asked for a login until
// one works or they give up.
#pragma once

namespace bravel::database {
class TDBAddress;
}

namespace bravel::project {

// Probe results.
enum TProbeResult : int {
  prNoServer = 0,       // nothing answered, or failed for another reason than the login
  prLoginRejected = 1,  // a server answered and rejected the login
  prOtherVersion = 2,   // connected, but not a server of the supported version
  prSupported = 3,      // connected to a Firebird 3 server (on-disk structure 12)
};

// The database server options of the environment: prompt for the login
// before every connection. The default login itself is the database
// layer's DefaultLogin setting.
struct TDatabaseOptions {
  bool AlwaysPromptForLogin = false;
};
TDatabaseOptions &DatabaseOptions();

// Creates and drops a throw-away database with the address's login: on the
// address's server when it names one ("host:path"), else the embedded engine.
int ProbeDatabaseServer(const database::TDBAddress &address);
// True when the probe finds anything answering. System services are never
// started: the server is the installed one, run by its own service.
bool EnsureDatabaseServer(const database::TDBAddress &address);
// True when the login works; else the login dialog is shown until it does
// (true) or the user cancels (false). remember: keep the login.
bool EnsureDatabaseLogin(database::TDBAddress &address, bool &remember);
// The probe answers prSupported: a Firebird 3 server, on-disk structure 12.
bool IsFirebird2Server(const database::TDBAddress &address);
// The entry point: true when the project may open its database with the
// address (whose login may have been replaced by the user's).
bool ConnectDatabaseServer(database::TDBAddress &address);

} // namespace bravel::project
