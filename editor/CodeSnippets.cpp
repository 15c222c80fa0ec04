// The code snippets factory and its file.
#include "editor/CodeSnippets.h"

#include "foundation/ComponentStreaming.h"
#include "foundation/Folders.h"
#include "platform/component/ClassRegistry.h"
#include "platform/rtl/SysUtils.h"

#include <filesystem>
#include <memory>

namespace bravel::editor {

using namespace component;

namespace {

// Holds code snippets as nested collections and describes them to the component model so they can
// be read from and written to XML. A factory contains one storage item per language, each of these
// contains snippets, and each snippet contains literals. The constructors get their item class
// through this lookup, which registers the classes first because its result is dereferenced
// unchecked. LoadCodeSnippets copies one language's snippets into a collection of the caller, so
// changes made there do not reach the shared factory.
const TClassInfo &ClassNamed(std::string_view name) {
  RegisterCodeSnippetClasses();
  return *TClassRegistry::Instance().FindClass(name);
}

} // namespace

void RegisterCodeSnippetClasses() {
  RegisterComponentClasses();
  TClassRegistry &registry = TClassRegistry::Instance();
  // The factory class is registered last, so finding it means that all the others are registered
  // too.
  if (registry.FindClass("TCodeSnippetsFactory"))
    return;
  const TClassInfo *item = registry.FindClass("TCollectionItem");
  // The names stand in the order of the enumerators, and a new one has to be added in both places.
  const TEnumInfo &snippetType =
      registry.RegisterEnum("TEasySnippetType", {"estNone", "estSurroundWith", "estExpansion", "estRefactoring"});

  // Classes are registered from the inside out, since each AddObjectProperty below needs the class
  // of the items its collection holds.
  TClassInfo &literal = registry.Register<TCodeSnippetLiteral>(
      "TCodeSnippetLiteral", item, [](TComponent *) -> TPersistent * { return new TCodeSnippetLiteral; });
  AddProperty(literal, "ID", TPropertyKind::pkString, &TCodeSnippetLiteral::ID, &TCodeSnippetLiteral::SetID);
  AddProperty(literal, "Default", TPropertyKind::pkString, &TCodeSnippetLiteral::Default,
              &TCodeSnippetLiteral::SetDefault);
  AddProperty(literal, "Tooltip", TPropertyKind::pkString, &TCodeSnippetLiteral::Tooltip,
              &TCodeSnippetLiteral::SetTooltip);
  TPropertyInfo &editable = AddProperty(literal, "Editable", TPropertyKind::pkBoolean, &TCodeSnippetLiteral::Editable,
                                        &TCodeSnippetLiteral::SetEditable);
  // The default has to agree with the initial value of FEditable, which is true. If the two
  // differed, a value left out as default could come back changed.
  editable.HasDefault = true;
  editable.Default = 1;

  TClassInfo &snippet = registry.Register<TCodeSnippet>("TCodeSnippet", item,
                                                        [](TComponent *) -> TPersistent * { return new TCodeSnippet; });
  AddProperty(snippet, "Title", TPropertyKind::pkString, &TCodeSnippet::Title, &TCodeSnippet::SetTitle);
  AddProperty(snippet, "Description", TPropertyKind::pkString, &TCodeSnippet::Description,
              &TCodeSnippet::SetDescription);
  AddProperty(snippet, "Author", TPropertyKind::pkString, &TCodeSnippet::Author, &TCodeSnippet::SetAuthor);
  AddProperty(snippet, "Shortcut", TPropertyKind::pkString, &TCodeSnippet::Shortcut, &TCodeSnippet::SetShortcut);
  AddProperty(snippet, "SnippetType", TPropertyKind::pkEnum, &TCodeSnippet::SnippetType, &TCodeSnippet::SetSnippetType,
              &snippetType)
      .HasDefault = true;
  AddProperty(snippet, "Code", TPropertyKind::pkString, &TCodeSnippet::Code, &TCodeSnippet::SetCode);
  TPropertyInfo &image =
      AddProperty(snippet, "ImageIndex", TPropertyKind::pkInteger, &TCodeSnippet::ImageIndex, &TCodeSnippet::SetImageIndex);
  // Again the same as the member's initial value, here -1.
  image.HasDefault = true;
  image.Default = -1;
  AddObjectProperty(snippet, "Literals", literal, &TCodeSnippet::Literals);

  TClassInfo &storage = registry.Register<TCodeSnippetStorageItem>(
      "TCodeSnippetStorageItem", item, [](TComponent *) -> TPersistent * { return new TCodeSnippetStorageItem; });
  AddProperty(storage, "Language", TPropertyKind::pkString, &TCodeSnippetStorageItem::Language,
              &TCodeSnippetStorageItem::SetLanguage);
  AddObjectProperty(storage, "Snippets", snippet, &TCodeSnippetStorageItem::Snippets);

  // Derives from TComponent instead of TCollectionItem, so its creator passes on the owner it is
  // given.
  TClassInfo &factory = registry.Register<TCodeSnippetsFactory>(
      "TCodeSnippetsFactory", registry.FindClass("TComponent"),
      [](TComponent *owner) -> TPersistent * { return new TCodeSnippetsFactory(owner); });
  AddObjectProperty(factory, "Items", storage, &TCodeSnippetsFactory::Items);
}

// Ties the collection to TCodeSnippetLiteral; the casts in AssignFrom depend on its items being of
// that class.
TCodeSnippet::TCodeSnippet() : FLiterals(ClassNamed("TCodeSnippetLiteral")) {}

// Copies member by member, so a newly published property has to be added here as well.
void TCodeSnippet::AssignFrom(const TCodeSnippet &other) {
  FTitle = other.FTitle;
  FDescription = other.FDescription;
  FAuthor = other.FAuthor;
  FShortcut = other.FShortcut;
  FCode = other.FCode;
  FSnippetType = other.FSnippetType;
  FImageIndex = other.FImageIndex;
  // The old literals go before the new ones are read, so other must be a different object from
  // this one.
  FLiterals.Clear();
  for (int i = 0; i < other.FLiterals.Count(); ++i) {
    const auto &from = static_cast<const TCodeSnippetLiteral &>(*other.FLiterals.Items(i));
    auto &to = static_cast<TCodeSnippetLiteral &>(*FLiterals.Add());
    to.SetID(from.ID());
    to.SetDefault(from.Default());
    to.SetTooltip(from.Tooltip());
    to.SetEditable(from.Editable());
  }
}

TCodeSnippetStorageItem::TCodeSnippetStorageItem() : FSnippets(ClassNamed("TCodeSnippet")) {}

TCodeSnippetsFactory::TCodeSnippetsFactory(TComponent *owner)
    : TComponent(owner), FItems(ClassNamed("TCodeSnippetStorageItem")) {}

void TCodeSnippetsFactory::LoadFromFile(const std::string &fileName) {
  std::error_code error;
  // The overload with an error code reports a file system error as false instead of throwing, so
  // an unreachable path is treated like a missing file.
  if (!std::filesystem::is_regular_file(fileName, error))
    return;
  foundation::LoadComponentFromXMLFile(*this, fileName);
}

void TCodeSnippetsFactory::SaveToFile(const std::string &fileName) {
  foundation::SaveComponentToXMLFile(*this, fileName, "utf-8");
}

void TCodeSnippetsFactory::LoadCodeSnippets(TCollection &snippets, std::string_view language) const {
  snippets.Clear();
  for (int i = 0; i < FItems.Count(); ++i) {
    const auto &item = static_cast<const TCodeSnippetStorageItem &>(*FItems.Items(i));
    if (!rtl::SameText(item.Language(), language))
      continue;
    for (int k = 0; k < item.Snippets()->Count(); ++k)
      static_cast<TCodeSnippet &>(*snippets.Add())
          .AssignFrom(static_cast<const TCodeSnippet &>(*item.Snippets()->Items(k)));
    // Stops at the first item of that language; later items with the same language are not merged
    // in.
    return;
  }
}

TCodeSnippetsFactory &CodeSnippets() {
  // Freed with the process's static objects.
  static const std::unique_ptr<TCodeSnippetsFactory> snippets = [] {
    // Runs once, on the first call, and later calls get the same object.
    auto factory = std::make_unique<TCodeSnippetsFactory>();
    try {
      factory->LoadFromFile(foundation::CodeSnippetsFile());
    } catch (...) {
      // A damaged file leaves what was read; the editor works without it.
    }
    // Reached after a failed load too, so callers always get a factory and the file is not tried
    // again.
    return factory;
  }();
  return *snippets;
}

} // namespace bravel::editor
