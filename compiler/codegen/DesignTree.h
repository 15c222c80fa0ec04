// The form description of a designed document as the inline generators read
// it: a tree of form-description nodes made from the document's stored
// component data.
#pragma once

#include "controls/DFMObject.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace bravel::compiler::codegen {

// One node: the control's description (its emitter when the control
// registry knows its class) and its children in design order.
struct TDesignNode {
  std::unique_ptr<controls::TDFMObject> Object;
  std::vector<std::unique_ptr<TDesignNode>> Children;
  TDesignNode *Parent = nullptr;

  const std::string &Name() const { return Object->Name(); }
  const std::string &ClassName() const { return Object->ClassName(); }
  bool HasNameAndClass() const { return !Name().empty() && !ClassName().empty(); }
  // A "DesigntimeOnly" attribute of "True".
  bool IsDesigntimeOnly() const;
  // A node with a "ControlID" that repeats inside a container: one of the
  // controls a repeating container makes per row.
  bool IsLocal() const;
};

// Reads the design from its stored form (binary component stream, the
// designed-form XML or the text form). The root is the document: its name
// is the stream's root name, its class name rootClassName. Raises on a
// damaged stream.
std::unique_ptr<TDesignNode> ReadDesign(const std::string &bytes, std::string_view rootClassName);

// Every node below root, depth first, visiting children only below nodes
// that have both a name and a class name.
void ForEachDesignNode(const TDesignNode &root, const auto &visit) {
  for (const auto &child : root.Children) {
    visit(*child);
    if (child->HasNameAndClass())
      ForEachDesignNode(*child, visit);
  }
}

} // namespace bravel::compiler::codegen
