// The form designer's clipboard and deletion: the selection copied as the
// designer's clipboard text, a design text pasted into the insert parent,
// the deletable selection deleted (each step recorded for undo).
#include "designers/gui/FormDesigner.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <set>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include "controls/Container.h"
#include "controls/Control.h"
#include "controls/Splitter.h"
#include "controls/Widget.h"
#include "foundation/ComponentStreaming.h"
#include "foundation/XMLDocument.h"
#include "foundation/XMLTextSerializer.h"
#include "platform/component/BinaryStream.h"
#include "platform/component/ClassRegistry.h"
#include "platform/component/ComponentReader.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/SysUtils.h"
#include "project/ProjectServices.h"

namespace bravel::designers::gui {

using controls::TBRControl;

namespace {

// A stream of a class that is no control: skipped by a paste.
struct NotAControl : std::exception {};

// Every component a pasted or deleted control carries: what it owns and a
// container's children, each once.
void CollectNested(component::TComponent &component, std::vector<component::TComponent *> &into) {
  if (std::find(into.begin(), into.end(), &component) != into.end())
    return;
  into.push_back(&component);
  for (int i = 0; i < component.ComponentCount(); ++i)
    CollectNested(*component.Components(i), into);
  if (auto *control = dynamic_cast<TBRControl *>(&component))
    if (const controls::TBRContainer *container = control->AsContainer())
      for (TBRControl *child : container->Children())
        CollectNested(*child, into);
}

bool Encloses(const TBRControl *outer, const TBRControl *inner) {
  for (component::TComponent *p = inner ? inner->DesignParent() : nullptr; p;) {
    if (p == outer)
      return true;
    auto *control = dynamic_cast<TBRControl *>(p);
    p = control ? control->DesignParent() : nullptr;
  }
  return false;
}

// The names of the components of a design, at any depth.
void CollectNames(const component::TComponent &owner, std::set<std::string> &names) {
  for (int i = 0; i < owner.ComponentCount(); ++i) {
    const component::TComponent *c = owner.Components(i);
    if (!c->Name().empty())
      names.insert(rtl::UpperCase(c->Name()));
    CollectNames(*c, names);
  }
}

// The design text cut into the binary streams of its objects: a designer
// clipboard document ("brn:objects" or one "brn:object"), or component
// text of one or more "object" blocks.
std::vector<std::string> DesignObjectStreams(const std::string &text) {
  std::vector<std::string> streams;
  const size_t start = text.find_first_not_of(" \t\r\n");
  if (start == std::string::npos)
    return streams;
  if (text[start] == '<') {
    foundation::TBRXMLDocument document("brn:objects", false);
    rtl::TStringStream in(text);
    foundation::TXMLTextStreamReader reader(in);
    document.LoadFrom(reader);
    const auto one = [&](const foundation::TXMLElement &object) {
      rtl::TMemoryStream binary;
      foundation::XMLToComponentStream(binary, object, document.Encoding());
      streams.emplace_back(binary.Bytes());
    };
    if (rtl::SameText(document.Name(), "brn:objects")) {
      for (int i = 0; i < document.ChildCount(); ++i)
        if (rtl::SameText(document.GetChild(i)->Name(), "brn:object"))
          one(*document.GetChild(i));
    } else
      one(document);
    return streams;
  }
  // Component text: each block from an "object" line at the outer level to
  // its "end".
  std::string block;
  int depth = 0;
  size_t from = 0;
  while (from < text.size()) {
    size_t end = text.find('\n', from);
    end = end == std::string::npos ? text.size() : end + 1;
    const std::string line = text.substr(from, end - from);
    from = end;
    const std::string word = rtl::LowerCase(rtl::Trim(line));
    if (word.rfind("object ", 0) == 0 || word.rfind("inherited ", 0) == 0 || word.rfind("inline ", 0) == 0)
      ++depth;
    else if (word == "end" && depth > 0 && --depth == 0) {
      block += line;
      rtl::TStringStream in(block);
      rtl::TMemoryStream binary;
      foundation::ObjectTextToBinaryEx(in, binary);
      streams.emplace_back(binary.Bytes());
      block.clear();
      continue;
    }
    if (depth > 0)
      block += line;
  }
  if (depth != 0)
    throw rtl::Exception("The design text ends inside an object");
  return streams;
}

// The class name a component stream starts with.
std::string StreamClassName(const std::string &bytes) {
  rtl::TStringStream in(bytes);
  component::TBinaryReader reader(in);
  reader.ReadSignature();
  uint8_t flags;
  int64_t position;
  reader.ReadPrefix(flags, position);
  return reader.ReadShortString();
}

// A name as the clipboard holds it (each space as the placeholder) and back.
std::string PlaceholderName(std::string name) {
  for (size_t at; (at = name.find(' ')) != std::string::npos;)
    name.replace(at, 1, NameSpacePlaceholder);
  return name;
}
std::string SpacedName(std::string name) {
  const size_t length = std::char_traits<char>::length(NameSpacePlaceholder);
  for (size_t at; (at = name.find(NameSpacePlaceholder)) != std::string::npos;)
    name.replace(at, length, " ");
  return name;
}

// Gives every component in the list the name renamedAs makes from its own,
// and the handlers of its events likewise.
void RenameAll(const std::vector<component::TComponent *> &components,
               const std::function<std::string(std::string)> &renamedAs) {
  for (component::TComponent *c : components) {
    const std::string name = renamedAs(c->Name());
    if (name != c->Name())
      c->SetName(name);
    if (const component::TClassInfo *cls = component::TClassRegistry::Instance().ClassOf(*c))
      for (const component::TPropertyInfo *property : cls->Properties())
        if (property->Kind == component::TPropertyKind::pkMethod && property->Get && property->Set)
          if (const component::TValue value = property->Get(*c); const auto *handler = std::get_if<std::string>(&value))
            if (const std::string renamed = renamedAs(*handler); renamed != *handler)
              property->Set(*c, component::TValue(renamed));
  }
}

// The stream with every object whose name is taken renamed to its class's
// name (without the "T" prefix) and the first free number; the names
// given are taken then. The first object's name as the stream held it.
std::string RenameTakenObjects(const std::string &bytes, std::set<std::string> &taken, std::string &firstName) {
  rtl::TStringStream binary(bytes);
  rtl::TMemoryStream text;
  foundation::ObjectBinaryToTextEx(binary, text);
  const std::string lines(text.Bytes());
  std::string rewritten;
  rewritten.reserve(lines.size());
  firstName.clear();
  bool first = true;
  size_t from = 0;
  while (from < lines.size()) {
    size_t end = lines.find('\n', from);
    end = end == std::string::npos ? lines.size() : end + 1;
    std::string line = lines.substr(from, end - from);
    from = end;
    const size_t word = line.find_first_not_of(' ');
    const size_t colon = line.find(':');
    if (word != std::string::npos && colon != std::string::npos && line.compare(word, 7, "object ") == 0) {
      const std::string name = rtl::Trim(line.substr(word + 7, colon - word - 7));
      std::string cls = rtl::Trim(line.substr(colon + 1));
      if (const size_t blank = cls.find_first_of(" \r\n"); blank != std::string::npos)
        cls.erase(blank);
      if (first)
        firstName = SpacedName(name);
      first = false;
      if (!name.empty() && !taken.insert(rtl::UpperCase(SpacedName(name))).second) {
        std::string base = cls;
        if (base.size() > 1 && base[0] == 'T' && std::isupper(static_cast<unsigned char>(base[1])))
          base.erase(0, 1);
        std::string fresh;
        for (int n = 1; fresh.empty() || taken.count(rtl::UpperCase(fresh)); ++n)
          fresh = base + std::to_string(n);
        taken.insert(rtl::UpperCase(fresh));
        line = line.substr(0, word + 7) + fresh + line.substr(colon);
      }
    }
    rewritten += line;
  }
  rtl::TStringStream in(rewritten);
  rtl::TMemoryStream out;
  foundation::ObjectTextToBinaryEx(in, out);
  return std::string(out.Bytes());
}

// The split container whose pane the control is; nullptr for any other.
controls::TBRContainer *SplitOwnerOf(TBRControl *control) {
  auto *split = dynamic_cast<controls::TBRContainer *>(control->DesignParent());
  if (!split || split->SplitDirection() == controls::TSplitDirection::sdNone || !split->Splitter() ||
      !split->FirstPane() || !split->SecondPane())
    return nullptr;
  return control == split->FirstPane() || control == split->SecondPane() ? split : nullptr;
}

} // namespace

// ---- copy ----

std::string TDCFormDesigner::SelectionAsText() {
  foundation::TBRXMLDocument document("brn:objects", false);
  document.SetEncoding("utf-8");
  std::vector<TBRControl *> written;
  for (TBRControl *control : FSelection) {
    // A part travels with its composite, a child with its selected parent.
    if (control->IsCompositePart())
      if (TBRControl *owner = control->GetOwnerControl())
        control = owner;
    if (std::find(written.begin(), written.end(), control) != written.end())
      continue;
    auto *parent = dynamic_cast<TBRControl *>(control->DesignParent());
    if (parent && IsSelected(parent))
      continue;
    if (!ActionAllowed(control, atDelete) && !ActionAllowed(control, atSelect))
      continue;
    written.push_back(control);
    rtl::TMemoryStream binary;
    // Spaces in names (and handler names) travel as the placeholder; the
    // components get their names back at once.
    std::vector<component::TComponent *> nested;
    CollectNested(*control, nested);
    RenameAll(nested, PlaceholderName);
    try {
      component::WriteComponent(binary, *control);
    } catch (...) {
      RenameAll(nested, SpacedName);
      throw;
    }
    RenameAll(nested, SpacedName);
    binary.SetPosition(0);
    foundation::ComponentStreamToXML(binary, *document.AddChild("brn:object"), "utf-8");
    FLastPastedName = control->Name();
    FPasteCascadeCount = 0;
  }
  if (written.empty())
    return {};
  rtl::TMemoryStream out;
  foundation::WriteXMLDocument(out, document);
  return std::string(out.Bytes());
}

void TDCFormDesigner::CopySelection() {
  const std::string text = SelectionAsText();
  if (text.empty())
    return;
  auto *data = new QMimeData();
  QByteArray bytes(text.data(), qsizetype(text.size()));
  bytes.append('\0');
  data->setData(DesignClipboardFormat, bytes);
  data->setText(QString::fromStdString(text));
  QApplication::clipboard()->setMimeData(data);
}

void TDCFormDesigner::CutSelection() {
  if (FSelection.empty())
    return;
  CopySelection();
  DeleteSelection();
  FLastPastedName.clear();
  FPasteCascadeCount = 0;
}

std::string TDCFormDesigner::ClipboardText() {
  const QMimeData *data = QApplication::clipboard()->mimeData();
  if (!data)
    return {};
  // The private format first; without text in it, plain text.
  if (data->hasFormat(DesignClipboardFormat)) {
    const QByteArray bytes = data->data(DesignClipboardFormat);
    const qsizetype zero = bytes.indexOf('\0');
    std::string text(bytes.constData(), size_t(zero < 0 ? bytes.size() : zero));
    if (!text.empty())
      return text;
  }
  return data->hasText() ? data->text().toStdString() : std::string();
}

// ---- paste ----

void TDCFormDesigner::PasteSelection() {
  if (FPasting || !(Options & 2))
    return;
  const std::string text = ClipboardText();
  if (!text.empty())
    PasteText(text);
}

std::vector<TBRControl *> TDCFormDesigner::PasteText(const std::string &text) {
  std::vector<TBRControl *> pasted;
  if (FPasting || !(Options & 2) || text.empty())
    return pasted;
  component::TComponent *remembered = FInsertParent;
  // Beside the first selected control, else on the form.
  FInsertParent = FRoot;
  if (!FSelection.empty())
    if (auto *parent = dynamic_cast<TBRControl *>(FSelection.front()->DesignParent()))
      FInsertParent = FindContainerFor(parent);
  if (OnGetInsertParent)
    OnGetInsertParent(*this, FInsertParent);
  auto *parentControl = dynamic_cast<TBRControl *>(FInsertParent);
  if (!FInsertParent || !ActionAllowed(FInsertParent, atPaste)) {
    FInsertParent = remembered;
    return pasted;
  }
  FPasting = true;
  BeginUpdate();
  bool first = true;
  std::string failure;
  try {
    std::set<std::string> taken;
    CollectNames(*FRoot, taken);
    for (const std::string &bytes : DesignObjectStreams(text)) {
      if (!component::TClassRegistry::Instance().FindClass(StreamClassName(bytes)))
        continue;
      std::string readingName;
      TBRControl *control = nullptr;
      try {
        control = ReadControlStream(bytes, nullptr, taken, readingName);
      } catch (const NotAControl &) {
        continue;
      }
      // A second paste of the same copy steps down and right by a grid step.
      if (FInUndoRedo || readingName != FLastPastedName) {
        FPasteCascadeCount = 0;
        FLastPastedName = readingName;
      } else
        ++FPasteCascadeCount;
      if (first)
        ClearSelection();
      int clientWidth = FRoot->Width(), clientHeight = FRoot->Height();
      if (parentControl) {
        clientWidth = parentControl->Width();
        clientHeight = parentControl->Height();
      }
      const int width = control->Width(), height = control->Height();
      int left = control->Left(), top = control->Top();
      if (first) {
        left += FGridX * FPasteCascadeCount;
        top += FGridY * FPasteCascadeCount;
      }
      left = std::max(0, std::min(clientWidth - width, left));
      top = std::max(0, std::min(clientHeight - height, top));
      FInOwnMessage = true;
      try {
        control->SetBounds(left, top, width, height);
        control->SetParentControl(FInsertParent);
      } catch (...) {
        FInOwnMessage = false;
        delete control;
        throw;
      }
      FInOwnMessage = false;
      // A pasted control is never locked.
      if (const component::TClassInfo *cls = control->ClassInfo())
        if (const component::TPropertyInfo *locked = cls->FindProperty("Locked");
            locked && locked->Kind == component::TPropertyKind::pkBoolean && locked->Set)
          locked->Set(*control, int64_t(0));
      first = false;
      pasted.push_back(control);
      // A pasted script control runs its placement routine; this document
      // keeps the design of a pasted widget too.
      control->AfterPlacement();
      AddToSelection(ResolveTarget(control));
      if (OnComponentCreated)
        OnComponentCreated(*this, *control);
      RecordInsertion(control);
      Modified();
    }
  } catch (const std::exception &error) {
    FInOwnMessage = false;
    failure = error.what();
  } catch (...) {
    FInOwnMessage = false;
    failure = "unknown error";
  }
  if (!failure.empty() && !pasted.empty()) {
    // A paste that stops halfway is taken back whole, and the user is told.
    std::set<std::string> names;
    for (TBRControl *control : pasted)
      names.insert(control->Name());
    FPasting = false;
    DeleteComponents(pasted, false);
    std::erase_if(FUndoList, [&names](const TUndoInfo &step) { return step.Kind == 2 && names.count(step.Name); });
    pasted.clear();
    EndUpdate();
    project::ProjectServices().ShowError("The paste stopped halfway and was taken back: " + failure);
    return pasted;
  }
  FPasting = false;
  EndUpdate();
  if (!pasted.empty() && OnPasted) {
    std::vector<component::TComponent *> components;
    for (TBRControl *control : pasted)
      CollectNested(*control, components);
    if (!OnPasted(*this, components)) {
      // Discarded: neither the controls nor their insertion steps stay.
      std::set<std::string> names;
      for (TBRControl *control : pasted)
        names.insert(control->Name());
      DeleteComponents(pasted, false);
      std::erase_if(FUndoList, [&names](const TUndoInfo &step) { return step.Kind == 2 && names.count(step.Name); });
      pasted.clear();
    }
  }
  return pasted;
}

TBRControl *TDCFormDesigner::ReadControlStream(const std::string &bytes, component::TComponent *parent,
                                               std::set<std::string> &taken, std::string &readingName,
                                               bool parentFirst) {
  const component::TClassInfo *cls = component::TClassRegistry::Instance().FindClass(StreamClassName(bytes));
  if (!cls)
    throw rtl::Exception("The stream holds no known class");
  const std::string renamed = RenameTakenObjects(bytes, taken, readingName);
  std::unique_ptr<component::TPersistent> made(cls->Create(FRoot));
  auto *control = dynamic_cast<TBRControl *>(made.get());
  if (!control)
    throw NotAControl();
  if (parentFirst && parent) {
    // A splitter takes its container while it is read.
    FInOwnMessage = true;
    control->SetParentControl(parent);
    FInOwnMessage = false;
  }
  rtl::TStringStream in(renamed);
  component::ReadComponent(in, *control);
  made.release();
  try {
    // Placeholders back to spaces, in names and handler names.
    std::vector<component::TComponent *> nested;
    CollectNested(*control, nested);
    RenameAll(nested, SpacedName);
    if (parent) {
      FInOwnMessage = true;
      control->SetParentControl(parent);
      FInOwnMessage = false;
    }
  } catch (...) {
    FInOwnMessage = false;
    delete control;
    throw;
  }
  return control;
}

// ---- delete ----

void TDCFormDesigner::DeleteSelection() {
  if (FPasting || !(Options & 1))
    return;
  std::vector<TBRControl *> list;
  for (TBRControl *control : FSelection) {
    // A splitter goes only with its container, a pane by merging.
    if (!ActionAllowed(control, atDelete) || control->IsPreview() || dynamic_cast<controls::TBRSplitter *>(control))
      continue;
    // A part goes with its composite unless it may be deleted by itself.
    while (control->IsCompositePart() && !control->PartCanBeDeleted())
      if (TBRControl *owner = control->GetOwnerControl(); owner && owner != control)
        control = owner;
      else
        break;
    if (std::find(list.begin(), list.end(), control) == list.end())
      list.push_back(control);
  }
  // Of the two panes of a split container only the first one listed is
  // merged away.
  for (size_t i = 0; i < list.size(); ++i)
    if (controls::TBRContainer *split = SplitOwnerOf(list[i]))
      for (size_t j = list.size(); j-- > i + 1;)
        if (SplitOwnerOf(list[j]) == split)
          list.erase(list.begin() + std::ptrdiff_t(j));
  // What lies inside another entry goes with it.
  std::erase_if(list, [&list](TBRControl *control) {
    return std::any_of(list.begin(), list.end(), [control](TBRControl *other) { return Encloses(other, control); });
  });
  if (!list.empty())
    DeleteComponents(list, true);
}

void TDCFormDesigner::DeleteComponents(const std::vector<TBRControl *> &list, bool record) {
  if (list.empty())
    return;
  FPasting = true;
  HideSingleHandles();
  FInOwnMessage = true;
  BeginUpdate();
  component::TComponent *noted = list.back()->DesignParent();
  try {
    if (record)
      for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (controls::TBRContainer *split = SplitOwnerOf(*it))
          RecordMerge(split, *it == split->FirstPane() ? 1 : 2);
        else
          RecordDeletion(*it);
      }
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
      TBRControl *control = *it;
      // The composite hears of its part first; its script may free the
      // part itself.
      if (auto *composite = dynamic_cast<controls::TCompositeControl *>(control->DesignParent());
          composite && control->IsCompositePart()) {
        composite->PartDeleting(*control);
        if (composite->IndexOfChild(control) < 0) {
          std::erase(FSelection, control);
          continue;
        }
      }
      controls::TBRContainer *split = SplitOwnerOf(control);
      std::vector<component::TComponent *> nested;
      CollectNested(*control, nested);
      // A merge frees the splitter and the emptied other pane too (not what
      // that pane held: it moves into the container).
      if (split) {
        nested.push_back(split->Splitter());
        nested.push_back(control == split->FirstPane() ? split->SecondPane() : split->FirstPane());
      }
      for (component::TComponent *c : nested) {
        if (auto *gone = dynamic_cast<TBRControl *>(c)) {
          FSelection.erase(std::remove(FSelection.begin(), FSelection.end(), gone), FSelection.end());
          FSelectionAtBegin.erase(std::remove(FSelectionAtBegin.begin(), FSelectionAtBegin.end(), gone),
                                  FSelectionAtBegin.end());
          if (FMessageTarget == gone)
            FMessageTarget = nullptr;
          if (FInsertParent == gone)
            FInsertParent = nullptr;
        }
        FLimits.erase(c);
      }
      // Every control that goes is announced, the inner ones first.
      if (OnRemoveNotify)
        for (auto c = nested.rbegin(); c != nested.rend(); ++c)
          if (auto *gone = dynamic_cast<TBRControl *>(*c))
            OnRemoveNotify(*this, *gone);
      if (split)
        controls::RemoveSplitPane(*split, *control->AsContainer());
      else
        controls::DeleteControl(control);
    }
    if (FSelection.empty())
      if (TBRControl *target = ResolveTarget(dynamic_cast<TBRControl *>(noted)))
        AddToSelection(target);
  } catch (...) {
    FInOwnMessage = false;
    EndUpdate();
    FPasting = false;
    Modified();
    throw;
  }
  FInOwnMessage = false;
  EndUpdate();
  FPasting = false;
  Modified();
}

void TDCFormDesigner::RecordDeletion(TBRControl *control) {
  if (FUndoSuspended || !control)
    return;
  TUndoInfo step;
  step.Kind = 1;
  if (const component::TComponent *parent = control->DesignParent())
    step.Name = parent->Name();
  step.Serial = FChangeSerial;
  step.Stream = ControlStream(*control);
  PushUndo(std::move(step));
}

std::string TDCFormDesigner::ControlStream(TBRControl &control) {
  rtl::TMemoryStream stream;
  std::vector<component::TComponent *> nested;
  CollectNested(control, nested);
  RenameAll(nested, PlaceholderName);
  try {
    component::WriteComponent(stream, control);
  } catch (...) {
    RenameAll(nested, SpacedName);
    throw;
  }
  RenameAll(nested, SpacedName);
  return std::string(stream.Bytes());
}

} // namespace bravel::designers::gui
