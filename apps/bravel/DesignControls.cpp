// The design's controls described by the control library's emitters.
#include "apps/bravel/DesignControls.h"

#include <exception>
#include <memory>

#include "compiler/codegen/DesignTree.h"
#include "controls/DFMObject.h"
#include "controls/WebControlFactory.h"

namespace bravel::app {

namespace {

// The control's emitter with the node's stored values; nil for a class the
// library does not know.
std::unique_ptr<controls::TDFMObject> Emitter(const compiler::codegen::TDesignNode &node) {
  std::string lookup = node.StreamClassName;
  std::unique_ptr<controls::TDFMObject> emitter = controls::WebControlFactory().CreateEmitter(lookup);
  if (!emitter)
    return nullptr;
  emitter->SetName(node.Name);
  for (const compiler::codegen::TDesignAttribute &attribute : node.Attributes)
    if (attribute.IsStrings)
      emitter->SetStringsAttribute(attribute.Name, attribute.Lines);
    else
      emitter->SetAttribute(attribute.Name, attribute.Text);
  return emitter;
}

class TControlLibraryDesignControls final : public compiler::codegen::TDesignControls {
public:
  std::string RunTimeClass(const std::string &streamClass) const override;
  bool IsCompositePart(const compiler::codegen::TDesignNode &node) const override;
  void WriteSetupLines(const compiler::codegen::TDesignNode &node, std::vector<std::string> &lines,
                       std::string_view indentation) const override;
};

} // namespace

std::string TControlLibraryDesignControls::RunTimeClass(const std::string &streamClass) const {
  std::string lookup = streamClass;
  const std::unique_ptr<controls::TDFMObject> emitter = controls::WebControlFactory().CreateEmitter(lookup);
  return emitter ? emitter->CodeClassName() : std::string();
}

bool TControlLibraryDesignControls::IsCompositePart(const compiler::codegen::TDesignNode &node) const {
  const std::unique_ptr<controls::TDFMObject> emitter = Emitter(node);
  return emitter && emitter->IsCompositePart();
}

void TControlLibraryDesignControls::WriteSetupLines(const compiler::codegen::TDesignNode &node,
                                                    std::vector<std::string> &lines,
                                                    std::string_view indentation) const {
  if (const std::unique_ptr<controls::TDFMObject> emitter = Emitter(node))
    emitter->WriteSetupCode(lines, indentation);
}

void InstallDesignControls() {
  static const TControlLibraryDesignControls controls;
  controls::WebControlFactory();
  compiler::codegen::SetDesignControls(&controls);
}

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
    bound.clear();
  }
  return bound;
}

} // namespace bravel::app
