// The certificate request tool: the organisation's details, remembered
// between uses, and the outside OpenSSL tool driven to make a private key
// and a certificate signing request.
#pragma once

#include <string>
#include <vector>

class QWidget;

namespace bravel::foundation {
class TBRMemIniStream;
}

namespace bravel::shell::options {

// What the dialog collects. The two passwords are never remembered.
struct TCertificateRequest {
  std::string Country, State, Locality, Organization, OrganizationUnit, EmailAddress, CommonName;
  std::string ChallengePassword, Password;
  std::string KeySize = "2048";
  std::string KeyFileName, CSRFileName;
};

// The first failing check, in the dialog's order: the message and the name
// of the field that takes the focus; both empty when the request is good.
struct TRequestCheck {
  std::string Message;
  std::string Field;
  bool Ok() const { return Message.empty(); }
};
TRequestCheck CheckCertificateRequest(const TCertificateRequest &request);

// Section "SSLReq" of the configuration file: the details, the key size
// and the two file names; never a password (old password keys are dropped
// on the next save).
void RememberRequest(foundation::TBRMemIniStream &ini, const TCertificateRequest &request);
TCertificateRequest RecallRequest(foundation::TBRMemIniStream &ini);

// The request configuration the tool reads: the subject's fields (empty
// ones left out) and the challenge password, each value escaped so that it
// stays one value.
std::string RequestConfigText(const TCertificateRequest &request);

// One run of the outside tool ("openssl" on PATH unless a program is given):
// a private folder of its own for the configuration and the files being
// made, passwords handed over through pipes ("fd:N"), never on the command
// line. Main thread only.
class TOpenSSL {
public:
  explicit TOpenSSL(std::string program = "openssl");
  ~TOpenSSL();
  TOpenSSL(const TOpenSSL &) = delete;
  TOpenSSL &operator=(const TOpenSSL &) = delete;

  // Makes the key and the request: the old key file is kept as ".bk_" (an
  // older ".bk_" goes first), the new key file is readable by its owner
  // only. Raises rtl::Exception with the reason when a step fails (the tool's
  // own message), or when the run was cancelled; the files made so far by
  // this run are not left in place.
  void Generate(const TCertificateRequest &request);
  // Arguments of the last command, as the process received them.
  const std::vector<std::string> &LastArguments() const { return FLastArguments; }
  // The private folder of the run (removed when the object goes).
  const std::string &Folder() const { return FFolder; }

private:
  // Runs the tool with the arguments, each secret given on its own pipe whose
  // read end becomes descriptor 3, 4, ...; waits (serving the event loop,
  // with a cancellable wait window) and returns the exit code; output is
  // collected for the error text.
  int Run(const std::vector<std::string> &arguments, const std::vector<std::string> &secrets, std::string &output);

  std::string FProgram;
  std::string FFolder;
  std::vector<std::string> FLastArguments;
};

// The dialog ("Certificate Request Form"), modal. Main thread only.
void ShowCertificateRequestTool(QWidget *parent);

} // namespace bravel::shell::options
