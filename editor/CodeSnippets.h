// The code snippets of every dialect, kept in one component loaded from
// "CodeSnippets.cfg" in the System folder.
#pragma once

#include "platform/component/Component.h"
#include "platform/component/Persistent.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace bravel::editor {

// Stored by name in the snippets file: append, never reorder.
enum class TEasySnippetType : uint8_t { estNone, estSurroundWith, estExpansion, estRefactoring };

// A placeholder of a snippet's code.
class TCodeSnippetLiteral : public component::TCollectionItem {
public:
  const std::string &ID() const { return FID; }
  void SetID(const std::string &value) { FID = value; }
  const std::string &Default() const { return FDefault; }
  void SetDefault(const std::string &value) { FDefault = value; }
  const std::string &Tooltip() const { return FTooltip; }
  void SetTooltip(const std::string &value) { FTooltip = value; }
  bool Editable() const { return FEditable; }
  void SetEditable(bool value) { FEditable = value; }

private:
  std::string FID, FDefault, FTooltip;
  bool FEditable = true;
};

class TCodeSnippet : public component::TCollectionItem {
public:
  TCodeSnippet();
  const std::string &Title() const { return FTitle; }
  void SetTitle(const std::string &value) { FTitle = value; }
  const std::string &Description() const { return FDescription; }
  void SetDescription(const std::string &value) { FDescription = value; }
  const std::string &Author() const { return FAuthor; }
  void SetAuthor(const std::string &value) { FAuthor = value; }
  const std::string &Shortcut() const { return FShortcut; }
  void SetShortcut(const std::string &value) { FShortcut = value; }
  TEasySnippetType SnippetType() const { return FSnippetType; }
  void SetSnippetType(TEasySnippetType value) { FSnippetType = value; }
  const std::string &Code() const { return FCode; }
  void SetCode(const std::string &value) { FCode = value; }
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int value) { FImageIndex = value; }
  component::TCollection *Literals() const { return const_cast<component::TCollection *>(&FLiterals); }
  // Copies every published value and the literals.
  void AssignFrom(const TCodeSnippet &other);

private:
  std::string FTitle, FDescription, FAuthor, FShortcut, FCode;
  TEasySnippetType FSnippetType = TEasySnippetType::estNone;
  int FImageIndex = -1;
  component::TCollection FLiterals;
};

// The snippets of one dialect ("Pascal", "Basic", "CSharp", "Java").
class TCodeSnippetStorageItem : public component::TCollectionItem {
public:
  TCodeSnippetStorageItem();
  const std::string &Language() const { return FLanguage; }
  void SetLanguage(const std::string &value) { FLanguage = value; }
  component::TCollection *Snippets() const { return const_cast<component::TCollection *>(&FSnippets); }

private:
  std::string FLanguage;
  component::TCollection FSnippets;
};

// All snippets of all dialects. Main thread only.
class TCodeSnippetsFactory : public component::TComponent {
public:
  explicit TCodeSnippetsFactory(component::TComponent *owner = nullptr);
  component::TCollection *Items() const { return const_cast<component::TCollection *>(&FItems); }

  // Reads the file when it exists; a missing file changes nothing. Raises
  // what the XML reader raises for a damaged file.
  void LoadFromFile(const std::string &fileName);
  void SaveToFile(const std::string &fileName);
  // Clears snippets (a collection of TCodeSnippet) and copies into it the
  // snippets of the first storage item whose language matches, ignoring
  // case; none leaves it empty.
  void LoadCodeSnippets(component::TCollection &snippets, std::string_view language) const;

private:
  component::TCollection FItems;
};

// Registers the snippet classes with the component model; repeating it does
// nothing.
void RegisterCodeSnippetClasses();

// The process's snippets, loaded from the System folder's
// "CodeSnippets.cfg" on first use; a file that cannot be read leaves them
// empty or partly filled, without an error.
TCodeSnippetsFactory &CodeSnippets();

} // namespace bravel::editor
