// The certificate request tool and its runs of OpenSSL.
#include "shell/options/CertificateRequest.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include <QDialog>
#include <QEventLoop>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "foundation/Folders.h"
#include "foundation/Processes.h"
#include "foundation/XMLIniFile.h"
#include "foundation/gui/MessageDialogs.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/SysUtils.h"
#include "shell/options/Messages.h"

namespace fs = std::filesystem;

namespace bravel::shell::options {

namespace {

// Collects the details of a certificate request in a dialog, checks them, and runs OpenSSL to make
// a private key and a signing request. The dialog saves its non-secret values under this
// configuration section, passes them to the checker, and hands an accepted request to TOpenSSL.
// That class works in a temporary folder and replaces the user's files after both results exist.
// Passwords reach the tool through pipes, and the challenge password through a short-lived
// configuration file. Failures of a run travel as exceptions to the dialog, which shows their
// text.
constexpr const char *Section = "SSLReq";

// Rejects line breaks above all: a value is written as one line of the request configuration, and
// a password as one line in a pipe, so a newline inside it would end it early.
bool HasControlCharacter(const std::string &text) {
  // The bytes are read as unsigned so that UTF-8 text passes. The two bytes of "é", 0xC3 and 0xA9,
  // would be negative as signed char and would count as less than 0x20.
  for (const unsigned char c : text)
    if (c < 0x20 || c == 0x7F)
      return true;
  return false;
}

// The folder of a file name as the user typed it ("" for a bare name).
std::string FolderOf(const std::string &fileName) {
  const size_t slash = fileName.find_last_of('/');
  // A slash at position 0 is kept, so "/key.pem" gives "/" while "/etc/ssl/key.pem" gives
  // "/etc/ssl".
  return slash == std::string::npos ? std::string() : fileName.substr(0, slash == 0 ? 1 : slash);
}

// Checks the folder of an output file: it exists and may be written to.
std::string CheckOutputFolder(const std::string &fileName) {
  // A bare file name yields an empty folder and is refused below, so the user has to enter a path
  // with a folder. An empty return value means the folder passed.
  const std::string folder = FolderOf(rtl::Trim(fileName));
  std::error_code error;
  if (folder.empty() || !fs::is_directory(folder, error))
    return rtl::Format(msg::PathNotValid, folder);
  // Creating a file takes both write and search permission on its folder, hence the two flags.
  if (::access(folder.c_str(), W_OK | X_OK) != 0)
    return rtl::Format(msg::PathNotWritable, folder);
  return {};
}

// A value of the request configuration: characters the configuration
// reader treats specially are escaped.
std::string ConfigValue(const std::string &value) {
  // Puts a backslash before each special character, so a$b#c becomes a\$b\#c. Without it, $ would
  // start a variable reference and # a comment. Line breaks are not handled here;
  // CheckCertificateRequest refuses them beforehand.
  std::string text;
  for (const char c : value) {
    if (c == '\\' || c == '$' || c == '#' || c == '"' || c == '\'' || c == ';')
      text += '\\';
    text += c;
  }
  return text;
}

// Swaps the last extension or adds one: "site.pem" with ".bk_" gives "site.bk_", and "site" gives
// the same.
std::string ReplaceExtension(const std::string &fileName, const std::string &extension) {
  fs::path path(fileName);
  path.replace_extension(extension);
  return path.string();
}

} // namespace

// Returns the first problem found, as a message and the object name of the edit to focus, or a
// default result when nothing is wrong. The field names must equal those set in TCRGenerator,
// which looks the edit up by that name. Nothing is modified, so callers trim the values again when
// they use them.
TRequestCheck CheckCertificateRequest(const TCertificateRequest &r) {
  const std::pair<const std::string *, const char *> fields[] = {
      {&r.Country, "Edit_Country"},           {&r.State, "Edit_State"},
      {&r.Locality, "Edit_Locality"},         {&r.Organization, "Edit_Organization"},
      {&r.OrganizationUnit, "Edit_OrganizationUnit"}, {&r.EmailAddress, "Edit_EmailAddress"},
      {&r.CommonName, "Edit_CommonName"},     {&r.ChallengePassword, "Edit_ChallengePassword"},
      {&r.Password, "Edit_Password"}};
  for (const auto &[value, field] : fields)
    if (HasControlCharacter(*value))
      return {msg::LineBreak, field};
  // The size is tested on the untrimmed text, so "US" passes and "US " with a trailing blank
  // doesn't.
  if (r.Country.size() != 2)
    return {msg::CountryCode, "Edit_Country"};
  if (rtl::Trim(r.CommonName).empty())
    return {msg::DomainName, "Edit_CommonName"};
  // The challenge password is optional: empty passes, while one to three bytes are refused.
  if (!r.ChallengePassword.empty() && r.ChallengePassword.size() < 4)
    return {msg::ChallengePassword, "Edit_ChallengePassword"};
  const std::string size = rtl::Trim(r.KeySize);
  char *end = nullptr;
  // strtol is skipped for empty text, which leaves end null; the next test therefore checks
  // size.empty() before it dereferences end. "2048" stops at the terminator and passes, "2048x"
  // stops at the x and is refused.
  const long bits = size.empty() ? 0 : std::strtol(size.c_str(), &end, 10);
  if (size.empty() || *end != '\0' || bits <= 0)
    return {msg::KeySize, "Edit_PrivateKeySize"};
  // Both bounds are inclusive. A number too large for long comes back from strtol as the largest
  // long, so it is refused here as well.
  if (bits < 2048 || bits > 16384)
    return {msg::KeySizeTooSmall, "Edit_PrivateKeySize"};
  if (rtl::Trim(r.KeyFileName).empty())
    return {msg::KeyFileName, "Edit_KeyFileName"};
  // The folder test runs after the name is known to be non-blank, so a missing name gets its own
  // message rather than one about an invalid path.
  if (std::string problem = CheckOutputFolder(r.KeyFileName); !problem.empty())
    return {problem, "Edit_KeyFileName"};
  if (rtl::Trim(r.CSRFileName).empty())
    return {msg::CSRFileName, "Edit_CSRFileName"};
  if (std::string problem = CheckOutputFolder(r.CSRFileName); !problem.empty())
    return {problem, "Edit_CSRFileName"};
  return {};
}

// Stores everything except the two passwords, which are left out so that they don't end up in the
// configuration file. This changes the ini object; the caller writes it out with UpdateFile().
void RememberRequest(foundation::TBRMemIniStream &ini, const TCertificateRequest &r) {
  // Clearing the section first removes keys left from an earlier save that are not written below.
  ini.EraseSection(Section);
  ini.WriteString(Section, "countryName_default", r.Country);
  ini.WriteString(Section, "stateOrProvinceName_default", r.State);
  ini.WriteString(Section, "localityName_default", r.Locality);
  ini.WriteString(Section, "0.organizationName_default", r.Organization);
  ini.WriteString(Section, "organizationalUnitName_default", r.OrganizationUnit);
  ini.WriteString(Section, "commonName_default", r.CommonName);
  ini.WriteString(Section, "emailAddress_default", r.EmailAddress);
  ini.WriteString(Section, "PrivateKeySize", r.KeySize);
  ini.WriteString(Section, "KeyFileName", r.KeyFileName);
  ini.WriteString(Section, "CSRFileName", r.CSRFileName);
}

// Reads the keys RememberRequest writes, so a renamed key has to change in both. The passwords are
// not stored and keep the struct's initial values. A missing key size becomes 2048, the smallest
// size the checker accepts.
TCertificateRequest RecallRequest(foundation::TBRMemIniStream &ini) {
  TCertificateRequest r;
  r.Country = ini.ReadString(Section, "countryName_default", "");
  r.State = ini.ReadString(Section, "stateOrProvinceName_default", "");
  r.Locality = ini.ReadString(Section, "localityName_default", "");
  r.Organization = ini.ReadString(Section, "0.organizationName_default", "");
  r.OrganizationUnit = ini.ReadString(Section, "organizationalUnitName_default", "");
  r.CommonName = ini.ReadString(Section, "commonName_default", "");
  r.EmailAddress = ini.ReadString(Section, "emailAddress_default", "");
  r.KeySize = ini.ReadString(Section, "PrivateKeySize", "2048");
  r.KeyFileName = ini.ReadString(Section, "KeyFileName", "");
  r.CSRFileName = ini.ReadString(Section, "CSRFileName", "");
  return r;
}

std::string RequestConfigText(const TCertificateRequest &r) {
  // With "prompt = no" the tool takes the values of the name section as they are, instead of
  // treating them as prompts to ask the user.
  std::string text = "[ req ]\nprompt = no\nstring_mask = utf8only\ndistinguished_name = req_distinguished_name\n";
  // This line belongs to the [ req ] section, so it has to be added before the next section
  // header. The section it names is appended at the end under the same condition.
  if (!r.ChallengePassword.empty())
    text += "attributes = req_attributes\n";
  text += "\n[ req_distinguished_name ]\n";
  // OpenSSL ignores the "0." in front of organizationName; such a prefix lets a field appear more
  // than once.
  const std::pair<const char *, const std::string *> fields[] = {
      {"countryName", &r.Country},          {"stateOrProvinceName", &r.State},
      {"localityName", &r.Locality},        {"0.organizationName", &r.Organization},
      {"organizationalUnitName", &r.OrganizationUnit}, {"commonName", &r.CommonName},
      {"emailAddress", &r.EmailAddress}};
  // Blank fields are left out entirely instead of being written with an empty value. A country of
  // "US" becomes the line "countryName = US".
  for (const auto &[key, value] : fields)
    if (!rtl::Trim(*value).empty())
      text += std::string(key) + " = " + ConfigValue(rtl::Trim(*value)) + "\n";
  if (!r.ChallengePassword.empty())
    text += "\n[ req_attributes ]\nchallengePassword = " + ConfigValue(r.ChallengePassword) + "\n";
  return text;
}

// Creates the private working folder that every run of this object uses. If that fails the
// constructor throws, and since the destructor then doesn't run, there must be nothing to clean up
// at that point.
TOpenSSL::TOpenSSL(std::string program) : FProgram(std::move(program)) {
  std::string pattern = (fs::temp_directory_path() / "bravel-csr-XXXXXX").string();
  // mkdtemp replaces the six X characters in place and creates the folder, so it needs a writable
  // buffer, and the real name can be read from pattern only afterwards.
  if (!::mkdtemp(pattern.data()))
    throw rtl::Exception(rtl::Format(msg::ToolMissing, FProgram, std::strerror(errno)));
  FFolder = pattern;
  ::chmod(FFolder.c_str(), 0700);
}

// Removes the intermediate key, request and configuration, also when Generate ended in an
// exception. The error_code form is used so that a failed removal doesn't throw from the
// destructor.
TOpenSSL::~TOpenSSL() {
  std::error_code error;
  fs::remove_all(FFolder, error);
}

// Runs the program to its end and returns its exit code, with its messages in output. An argument
// "fd:N" stands for secrets[N] and is rewritten to the real descriptor: if the first pipe's read
// end is 9, "fd:0" becomes "fd:9". Start failures, pipe failures and cancelling throw instead of
// returning.
int TOpenSSL::Run(const std::vector<std::string> &arguments, const std::vector<std::string> &secrets,
                  std::string &output) {
  // Each secret waits in a pipe of its own; the tool reads it from the
  // descriptor its argument names.
  std::vector<int> readEnds;
  std::vector<std::string> args = arguments;
  // Closes the read ends on every early exit by exception. It refers to the vector itself, so
  // clearing the vector later disarms it.
  rtl::TScopeExit closer([&readEnds] {
    for (int fd : readEnds)
      ::close(fd);
  });
  for (const std::string &secret : secrets) {
    int fds[2];
    // Close-on-exec keeps both ends out of child processes by default; the child modifier below
    // lifts that for the read ends of this run.
    if (::pipe2(fds, O_CLOEXEC) != 0)
      throw rtl::Exception(rtl::Format(msg::ToolMissing, FProgram, std::strerror(errno)));
    const std::string line = secret + "\n";
    // The secret is written before a reader exists, so it has to fit into the pipe's buffer.
    // Closing the write end afterwards lets the tool see the end of the data after the line.
    const bool written = ::write(fds[1], line.data(), line.size()) == ssize_t(line.size());
    ::close(fds[1]);
    // Registered before the write is checked, so that closer also closes this descriptor when the
    // check throws.
    readEnds.push_back(fds[0]);
    if (!written)
      throw rtl::Exception(rtl::Format(msg::ToolMissing, FProgram, std::strerror(errno)));
    for (std::string &arg : args)
      if (arg == "fd:" + std::to_string(readEnds.size() - 1))
        arg = "fd:" + std::to_string(fds[0]);
  }
  // Recorded before the start, so the list is available even if starting fails. For a secret it
  // holds the descriptor number, not the text.
  FLastArguments = args;
  QProcess process;
  // Error messages of the tool land in the same output, which Generate puts into its exceptions.
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.setWorkingDirectory(QString::fromStdString(FFolder));
  const std::vector<int> inherit = readEnds;
  // Runs in the child between fork and exec. Clearing the descriptor flags there lets the read
  // ends survive exec under the same numbers the arguments name, while the parent's copies keep
  // close-on-exec.
  process.setChildProcessModifier([inherit] {
    for (int fd : inherit)
      ::fcntl(fd, F_SETFD, 0);
  });
  QStringList list;
  for (const std::string &arg : args)
    list << QString::fromStdString(arg);
  process.start(QString::fromStdString(FProgram), list);
  if (!process.waitForStarted(-1))
    throw rtl::Exception(rtl::Format(msg::ToolMissing, FProgram, process.errorString().toStdString()));
  // The secrets are the child's now.
  for (int fd : readEnds)
    ::close(fd);
  // The descriptors were just closed; leaving them in the vector would make closer close them a
  // second time, when the numbers may already belong to something else.
  readEnds.clear();
  bool cancelled = false;
  // If the process has already ended, its finished signal is past and the loop would have nothing
  // to quit it.
  if (process.state() != QProcess::NotRunning) {
    // A local event loop instead of a blocking wait keeps the wait window responsive, so that the
    // user can cancel.
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer poll;
    // Killing doesn't leave the loop directly: the process ends, finished is emitted, and that
    // quits the loop. A cancel is noticed within about 100 ms, the interval set below.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
      if (foundation::gui::WaitWindowCancelled()) {
        cancelled = true;
        process.kill();
      }
    });
    poll.start(100);
    if (process.state() != QProcess::NotRunning)
      loop.exec();
  }
  process.waitForFinished(-1);
  output = process.readAll().toStdString();
  // Tested before the exit status, so that a cancelled run is reported as cancelled and not as a
  // failure of the tool.
  if (cancelled)
    throw rtl::Exception(msg::ToolCancelled);
  // A crashed or killed process has no meaningful exit code; 128 makes it non-zero, which callers
  // treat as failure.
  return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : 128;
}

// Makes the key and then the request from it, both in the temporary folder, and touches the user's
// files after both succeeded. A failed or cancelled run therefore leaves an existing key and
// request as they were. Expects a request that passed CheckCertificateRequest.
void TOpenSSL::Generate(const TCertificateRequest &request) {
  const std::string keyFile = rtl::Trim(request.KeyFileName);
  const std::string csrFile = rtl::Trim(request.CSRFileName);
  const std::string newKey = FFolder + "/key.pem";
  const std::string newCSR = FFolder + "/request.pem";
  const std::string config = FFolder + "/openssl.cnf";
  // The file may contain the challenge password, hence owner-only access.
  rtl::WriteFileBytes(config, RequestConfigText(request), rtl::TSaveOptions{0600, false});
  std::string output;
  std::vector<std::string> key = {"genpkey", "-algorithm", "RSA", "-pkeyopt",
                                  "rsa_keygen_bits:" + rtl::Trim(request.KeySize), "-out", newKey};
  std::vector<std::string> keySecrets;
  // Without a password neither the cipher nor the -pass option is given and the key is written
  // unencrypted.
  if (!request.Password.empty()) {
    key.insert(key.end(), {"-aes-256-cbc", "-pass", "fd:0"});
    keySecrets.push_back(request.Password);
  }
  // The file is checked besides the exit code, because the next step can't work without it.
  if (Run(key, keySecrets, output) != 0 || !fs::exists(newKey))
    throw rtl::Exception(rtl::Format(msg::KeyFailed, rtl::Trim(output)));
  ::chmod(newKey.c_str(), 0600);
  std::vector<std::string> req = {"req", "-new", "-batch", "-config", config, "-key", newKey, "-out", newCSR};
  std::vector<std::string> reqSecrets;
  // The key was encrypted with this password above, so the tool needs it again to open the key for
  // signing the request.
  if (!request.Password.empty()) {
    req.insert(req.end(), {"-passin", "fd:0"});
    reqSecrets.push_back(request.Password);
  }
  // The result is kept rather than tested at once, so that the configuration is removed on failure
  // too, before the exception is thrown.
  const int result = Run(req, reqSecrets, output);
  // The configuration held the challenge password: it goes at once.
  std::error_code error;
  fs::remove(config, error);
  if (result != 0 || !fs::exists(newCSR))
    throw rtl::Exception(rtl::Format(msg::RequestFailed, rtl::Trim(output)));
  // Both made: a copy of the old key is kept aside, then the new files take
  // their places (the keys readable by their owner only).
  if (fs::exists(keyFile, error)) {
    try {
      // The backup sits beside the key: "/etc/ssl/site.pem" is copied to "/etc/ssl/site.bk_". It
      // is made before the key is overwritten, and if it fails, the exception stops the method
      // with the old key still in place.
      const std::string backup = ReplaceExtension(keyFile, ".bk_");
      rtl::WriteFileBytes(backup, rtl::ReadFileBytes(keyFile), rtl::TSaveOptions{0600, false});
      ::chmod(backup.c_str(), 0600);
    } catch (const rtl::Exception &) {
      throw rtl::Exception(rtl::Format(msg::PathNotWritable, FolderOf(keyFile)));
    }
  }
  // The bytes are copied instead of the file being renamed, which also works when the temporary
  // folder is on another file system.
  rtl::WriteFileBytes(keyFile, rtl::ReadFileBytes(newKey), rtl::TSaveOptions{0600, false});
  ::chmod(keyFile.c_str(), 0600);
  rtl::WriteFileBytes(csrFile, rtl::ReadFileBytes(newCSR));
}

namespace {

// "Certificate Request Form".
class TCRGenerator : public foundation::gui::TDialogForm {
public:
  // Builds the form. The object names given to the edits are more than labels: Generate uses them
  // to find the field a failed check refers to.
  explicit TCRGenerator(QWidget *parent) : TDialogForm(parent) {
    setObjectName(QStringLiteral("TCRGenerator"));
    setWindowTitle(QStringLiteral("Certificate Request Form"));
    auto *layout = new QVBoxLayout(this);
    auto *intro = new QLabel(
        QStringLiteral("The first part of applying for your SSL Certificate is to generate a Certificate Signing "
                       "Request (CSR). Bravel generates CSRs that are compatible with Apache software."),
        this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    auto *organization = new QGroupBox(QStringLiteral("  Your Organization   "), this);
    auto *orgForm = new QFormLayout(organization);
    Country = Edit(orgForm, "Edit_Country", "Country");
    orgForm->addRow(new QLabel(QStringLiteral("(two-letter ISO code for your country, e.g. US)"), organization));
    State = Edit(orgForm, "Edit_State", "State");
    Locality = Edit(orgForm, "Edit_Locality", "Locality");
    Organization = Edit(orgForm, "Edit_Organization", "Organization");
    OrganizationUnit = Edit(orgForm, "Edit_OrganizationUnit", "Organization Unit");
    EmailAddress = Edit(orgForm, "Edit_EmailAddress", "Email Address");
    layout->addWidget(organization);
    auto *site = new QGroupBox(QStringLiteral("  Your Website   "), this);
    auto *siteForm = new QFormLayout(site);
    CommonName = Edit(siteForm, "Edit_CommonName", "Domain Name");
    siteForm->addRow(new QLabel(QStringLiteral("(for example www.example.com)"), site));
    layout->addWidget(site);
    auto *passwords = new QGroupBox(QStringLiteral("&Passwords"), this);
    auto *passForm = new QFormLayout(passwords);
    ChallengePassword = Edit(passForm, "Edit_ChallengePassword", "Challenge Password");
    ChallengePassword->setEchoMode(QLineEdit::Password);
    passForm->addRow(new QLabel(QStringLiteral("(this password will be sent to the Certifying Authority)"), passwords));
    Password = Edit(passForm, "Edit_Password", "Private Key Password");
    Password->setEchoMode(QLineEdit::Password);
    passForm->addRow(new QLabel(
        QStringLiteral("(password to encrypt the private key file -- leave blank for no encryption)"), passwords));
    KeySize = Edit(passForm, "Edit_PrivateKeySize", "Private Key Size");
    layout->addWidget(passwords);
    auto *files = new QGroupBox(QStringLiteral("Output &Files"), this);
    auto *fileForm = new QFormLayout(files);
    KeyFileName = FileEdit(fileForm, "Edit_KeyFileName", "Private Key File");
    CSRFileName = FileEdit(fileForm, "Edit_CSRFileName", "Certificate Request File");
    layout->addWidget(files);
    auto *buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto *generate = new QPushButton(QStringLiteral("&Generate"), this);
    generate->setObjectName(QStringLiteral("GenerateButton"));
    generate->setDefault(true);
    auto *close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("CloseButton"));
    buttons->addWidget(generate);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    // Generating doesn't close the dialog, so the user can correct a field and try again.
    connect(generate, &QPushButton::clicked, this, [this] { Generate(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
  }

  // Fills all fields except the two passwords, which are not remembered and have to be typed each
  // time.
  void Load(const TCertificateRequest &r) {
    Country->setText(QString::fromStdString(r.Country));
    State->setText(QString::fromStdString(r.State));
    Locality->setText(QString::fromStdString(r.Locality));
    Organization->setText(QString::fromStdString(r.Organization));
    OrganizationUnit->setText(QString::fromStdString(r.OrganizationUnit));
    EmailAddress->setText(QString::fromStdString(r.EmailAddress));
    CommonName->setText(QString::fromStdString(r.CommonName));
    KeySize->setText(QString::fromStdString(r.KeySize));
    KeyFileName->setText(QString::fromStdString(r.KeyFileName));
    CSRFileName->setText(QString::fromStdString(r.CSRFileName));
  }

  // Returns the texts as typed, without trimming; the checker and TOpenSSL trim where blanks don't
  // matter.
  TCertificateRequest Values() const {
    TCertificateRequest r;
    r.Country = Country->text().toStdString();
    r.State = State->text().toStdString();
    r.Locality = Locality->text().toStdString();
    r.Organization = Organization->text().toStdString();
    r.OrganizationUnit = OrganizationUnit->text().toStdString();
    r.EmailAddress = EmailAddress->text().toStdString();
    r.CommonName = CommonName->text().toStdString();
    r.ChallengePassword = ChallengePassword->text().toStdString();
    r.Password = Password->text().toStdString();
    r.KeySize = KeySize->text().toStdString();
    r.KeyFileName = KeyFileName->text().toStdString();
    r.CSRFileName = CSRFileName->text().toStdString();
    return r;
  }

private:
  // The form layout must already be installed on a group box, because parentWidget() supplies the
  // owner of the edit.
  QLineEdit *Edit(QFormLayout *form, const char *name, const char *caption) {
    auto *edit = new QLineEdit(form->parentWidget());
    edit->setObjectName(QString::fromLatin1(name));
    form->addRow(QString::fromLatin1(caption), edit);
    return edit;
  }

  QLineEdit *FileEdit(QFormLayout *form, const char *name, const char *caption) {
    auto *row = new QHBoxLayout();
    auto *edit = new QLineEdit(form->parentWidget());
    edit->setObjectName(QString::fromLatin1(name));
    auto *browse = new QPushButton(QStringLiteral("..."), form->parentWidget());
    browse->setAutoDefault(false);
    browse->setFixedWidth(32);
    row->addWidget(edit, 1);
    row->addWidget(browse);
    form->addRow(QString::fromLatin1(caption), row);
    // The browse button changes nothing but the text of the edit; no file is created here. Save
    // mode is used because the chosen file need not exist yet, and a name typed without an
    // extension gets ".pem".
    connect(browse, &QPushButton::clicked, this, [this, edit] {
      QFileDialog dialog(this, QString(), edit->text(), QStringLiteral("Certificate Files (*.Pem);;All Files (*.*)"));
      dialog.setOption(QFileDialog::DontUseNativeDialog);
      dialog.setAcceptMode(QFileDialog::AcceptSave);
      dialog.setDefaultSuffix(QStringLiteral("pem"));
      if (!edit->text().isEmpty())
        dialog.selectFile(edit->text());
      if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        edit->setText(dialog.selectedFiles().front());
    });
    return edit;
  }

  // Saves the entries, checks them, runs the tool and offers to open the results, in that order.
  // Saving comes first, so even an incomplete form is there again the next time.
  void Generate() {
    const TCertificateRequest request = Values();
    try {
      auto ini = foundation::OpenXMLIniFile(foundation::ConfigFileName(), "Configuration", false);
      RememberRequest(*ini, request);
      ini->UpdateFile();
    } catch (const std::exception &e) {
      const std::string text = e.what();
      // Failing to save the entries doesn't stop the generation. An error whose text begins with
      // these words is passed over silently, others are shown. The test depends on the wording of
      // the exception, so changing that text changes what the user sees.
      if (text.rfind("Unable to write to ", 0) != 0)
        foundation::gui::ShowError(text);
    }
    const TRequestCheck check = CheckCertificateRequest(request);
    if (!check.Ok()) {
      foundation::gui::ShowError(check.Message);
      // The lookup goes through nested children, so it finds edits inside the group boxes. An
      // unknown name gives null and just leaves the focus alone.
      if (auto *field = findChild<QLineEdit *>(QString::fromStdString(check.Field)))
        field->setFocus();
      return;
    }
    try {
      foundation::gui::ShowWaitMessage(msg::Generating, true, true);
      // Hides the wait window on success and on failure. It runs when the try block is left,
      // before the handler below shows its message. The window is opened first because
      // TOpenSSL::Run polls it for cancelling.
      rtl::TScopeExit hide([] { foundation::gui::HideWaitMessage(true, true); });
      // Declared inside the try block, so the temporary folder is removed before any message is
      // shown.
      TOpenSSL tool;
      tool.Generate(request);
    } catch (const std::exception &e) {
      foundation::gui::ShowInformation(e.what());
      return;
    }
    // Opens the request first and then the key, if the user agrees, and skips a file that doesn't
    // exist.
    if (foundation::gui::ConfirmOKCancel(msg::FilesCreated))
      for (const std::string &file : {request.CSRFileName, request.KeyFileName})
        if (fs::exists(rtl::Trim(file)))
          foundation::ShellOpen(rtl::Trim(file));
  }

  QLineEdit *Country, *State, *Locality, *Organization, *OrganizationUnit, *EmailAddress, *CommonName;
  QLineEdit *ChallengePassword, *Password, *KeySize, *KeyFileName, *CSRFileName;
};

} // namespace

// Shows the tool as a modal dialog, filled with the values of the last attempt.
void ShowCertificateRequestTool(QWidget *parent) {
  TCRGenerator dialog(parent);
  try {
    auto ini = foundation::OpenXMLIniFile(foundation::ConfigFileName(), "Configuration", true, false, true);
    dialog.Load(RecallRequest(*ini));
  } catch (const std::exception &) {
    // An unreadable configuration is no reason to refuse the tool: the form starts with the
    // initial values of an empty request instead.
    dialog.Load(TCertificateRequest());
  }
  dialog.exec();
}

} // namespace bravel::shell::options
