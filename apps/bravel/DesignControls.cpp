// The design's controls described by the control library's emitters.
#include "apps/bravel/DesignControls.h"

#include <exception>
#include <memory>
#include <mutex>

#include "compiler/codegen/DesignTree.h"
#include "controls/DFMObject.h"
#include "controls/WebControlFactory.h"
#include "designers/FormDescription.h"
#include "foundation/ComponentStreaming.h"
#include "foundation/ServiceRegistry.h"
#include "platform/rtl/Stream.h"

namespace bravel::app {

namespace {

// The control's emitter with the node's stored values; nil for a class the
// library does not know.
std::unique_ptr<controls::TDFMObject> Emitter(const compiler::codegen::TDesignNode &node) {
  std::string lookup = node.StreamClassName;
  std::unique_ptr<controls::TDFMObject> emitter = controls::WebControlFactory().CreateEmitter(lookup);
  if (!emitter)
    return nullptr;
  // The stored attributes are applied in their order, so of two with the same name the later is
  // set last. A string list passes its Lines, any other attribute its Text.
  emitter->SetName(node.Name);
  for (const compiler::codegen::TDesignAttribute &attribute : node.Attributes)
    if (attribute.IsStrings)
      emitter->SetStringsAttribute(attribute.Name, attribute.Lines);
    else
      emitter->SetAttribute(attribute.Name, attribute.Text);
  return emitter;
}

// Holds no state of its own: the questions about one class or node each make an emitter and drop
// it afterwards, while WriteCreation works on a whole design with the shared class snapshot.
class TControlLibraryDesignControls final : public compiler::codegen::TDesignControls {
public:
  std::string RunTimeClass(const std::string &streamClass) const override;
  bool IsCompositePart(const compiler::codegen::TDesignNode &node) const override;
  void WriteSetupLines(const compiler::codegen::TDesignNode &node, std::vector<std::string> &lines,
                       std::string_view indentation) const override;
  bool WriteCreation(const std::string &design, std::string_view rootName, std::string_view indentation,
                     compiler::codegen::TDesignCreation &creation) const override;
};

// The registries as the form descriptions read them, taken on the main
// thread; compiler threads share the snapshot that stood when they asked.
std::mutex GClassesLock;
// Points to const because a snapshot is never changed once published, only replaced. Null until
// the first RefreshDesignClasses.
std::shared_ptr<const designers::TFormClasses> GClasses;

// Returns a shared pointer copied under the lock, so the caller's snapshot stays alive and
// unchanged even if a refresh replaces it in the middle of a compile.
std::shared_ptr<const designers::TFormClasses> FormClasses() {
  std::lock_guard<std::mutex> hold(GClassesLock);
  return GClasses;
}

} // namespace

// Needs just the class, so the emitter is made without a node's values. An empty result means the
// library does not know the class.
std::string TControlLibraryDesignControls::RunTimeClass(const std::string &streamClass) const {
  std::string lookup = streamClass;
  const std::unique_ptr<controls::TDFMObject> emitter = controls::WebControlFactory().CreateEmitter(lookup);
  return emitter ? emitter->CodeClassName() : std::string();
}

// A class the library does not know is not a composite part.
bool TControlLibraryDesignControls::IsCompositePart(const compiler::codegen::TDesignNode &node) const {
  const std::unique_ptr<controls::TDFMObject> emitter = Emitter(node);
  return emitter && emitter->IsCompositePart();
}

// Lines are left as they are for a class the library does not know.
void TControlLibraryDesignControls::WriteSetupLines(const compiler::codegen::TDesignNode &node,
                                                    std::vector<std::string> &lines,
                                                    std::string_view indentation) const {
  if (const std::unique_ptr<controls::TDFMObject> emitter = Emitter(node))
    emitter->WriteSetupCode(lines, indentation);
}

// Turns a whole stored design into creation code. False without a message means there was no
// snapshot or no design; an empty conversion or an exception also gives false, but appends a
// message for the caller to show.
bool TControlLibraryDesignControls::WriteCreation(const std::string &design, std::string_view rootName,
                                                  std::string_view indentation,
                                                  compiler::codegen::TDesignCreation &creation) const {
  std::shared_ptr<const designers::TFormClasses> classes = FormClasses();
  if (!classes || design.empty())
    return false;
  try {
    const std::string xml = foundation::DesignToXMLText(design);
    if (xml.empty()) {
      creation.Messages.push_back("the stored design of " + std::string(rootName) + " is empty");
      return false;
    }
    // The form takes over this call's hold on the snapshot; classes must not be used below.
    designers::TFormObject form(std::move(classes));
    form.SetForFramework(true);
    form.SetOwnScriptClasses(creation.OwnClasses);
    form.LoadFromString(xml);
    designers::TFormCode code;
    form.WriteCreation(code, indentation);
    // Assigned only once the whole form is written, so a design that fails halfway leaves the
    // caller's Lines untouched. On success Messages is replaced, whereas the failure paths append
    // to it.
    creation.Lines = std::move(code.Lines);
    creation.Messages = std::move(code.Messages);
    return true;
  } catch (const std::exception &failure) {
    creation.Messages.push_back(failure.what());
    return false;
  }
}

// Call again whenever the registries change, as compiles see only the last snapshot taken. It is
// built before the lock is taken, so compiler threads wait just for the pointer to be exchanged,
// and if taking it throws the former one stays in use.
void RefreshDesignClasses() {
  std::shared_ptr<const designers::TFormClasses> classes = designers::TFormClasses::Take();
  std::lock_guard<std::mutex> hold(GClassesLock);
  GClasses = std::move(classes);
}

foundation::TStartupStep DesignControlsStep() {
  // Static, so the lambdas reach it without a capture and the registered pointer stays valid after
  // this function returns.
  static TControlLibraryDesignControls controls;
  return {"DesignControls",
          [] {
            // The factory is called and the snapshot taken before the service is registered, so a
            // compiler thread that finds the service also finds the classes; otherwise
            // WriteCreation would return false.
            controls::WebControlFactory();
            RefreshDesignClasses();
            foundation::RegisterService<compiler::codegen::TDesignControls>(&controls);
          },
          [] { foundation::UnregisterService<compiler::codegen::TDesignControls>(&controls); }, {}};
}

// Pairs each named control with its data field, in the order the nodes are visited: a node "Edit1"
// whose DataField is "CITY" gives {"Edit1", "CITY"}. Nodes lacking either are skipped, and two
// controls on one field give two pairs.
std::vector<std::pair<std::string, std::string>> BoundControlsOfDesign(const std::string &design,
                                                                      std::string_view rootName) {
  std::vector<std::pair<std::string, std::string>> bound;
  if (design.empty())
    return bound;
  try {
    if (std::unique_ptr<compiler::codegen::TDesignNode> root =
            compiler::codegen::ReadDesign(design, std::string(rootName)))
      compiler::codegen::ForEachDesignNode(*root, [&](const compiler::codegen::TDesignNode &node) {
        const std::string field = node.GetAttributeValue("DataField");
        if (!field.empty() && !node.Name.empty())
          bound.emplace_back(node.Name, field);
      });
  } catch (const std::exception &) {
    // Pairs gathered before the failure are dropped, so the caller gets the full list or none. The
    // error is not reported, and an unreadable design looks the same as one without bound
    // controls.
    bound.clear();
  }
  return bound;
}

} // namespace bravel::app
