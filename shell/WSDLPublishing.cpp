// The query designer ribbon's "WSDL Publish" buttons.
#include "shell/WSDLPublishing.h"

#include "shell/DocumentTabs.h"
#include "shell/ItemEditorForm.h"
#include "shell/RibbonBar.h"

#include "editor/CodeDesigner.h"
#include "editor/CodeDesignerBase.h"
#include "foundation/BRClasses.h"
#include "platform/rtl/SysUtils.h"
#include "project/ProjectItem.h"
#include "project/ProjectItemData.h"

#include <memory>
#include <vector>

namespace bravel::shell {

namespace {

// A source text as lines without their breaks, and how to join them again.
struct TSourceLines {
  std::vector<std::string> Lines;
  // A single "\r\n" anywhere sets this, and JoinSource then uses "\r\n" for every break.
  bool CarriageReturns = false;
  bool FinalBreak = false;
};

// "a\r\nb" gives the lines "a" and "b" with CarriageReturns set and FinalBreak clear; "a\n" gives
// the one line "a" with FinalBreak set. An empty text gives no lines.
TSourceLines SplitSource(const std::string &text) {
  TSourceLines split;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    const bool last = end == std::string::npos;
    if (last)
      end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
      split.CarriageReturns = true;
    }
    split.Lines.push_back(std::move(line));
    split.FinalBreak = !last;
    start = end + 1;
  }
  return split;
}

// The lines come apart from the shape because the designer may have changed them since the split;
// only the two break flags of shape are used here.
std::string JoinSource(const std::vector<std::string> &lines, const TSourceLines &shape) {
  const std::string lineBreak = shape.CarriageReturns ? "\r\n" : "\n";
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    text += lines[i];
    if (i + 1 < lines.size() || shape.FinalBreak)
      text += lineBreak;
  }
  return text;
}

// The item's server-side source as stored, read under a read check-out.
bool StoredServerSource(project::TBRProjectItem &item, std::string &text) {
  if (!item.Data || !item.Data->CheckOut(false, true))
    return false;
  foundation::TBRMemoryStream *stream = item.Data->GetEditStream(project::ssServer);
  // The bytes are copied before the check-in, so the text no longer depends on the stream.
  text = stream ? std::string(stream->Bytes()) : std::string();
  item.Data->CheckIn(true);
  return stream != nullptr;
}

// The designer works on source through a pointer, so source must outlive it; callers declare
// source first. Null when the item's language and kind have no designer.
std::unique_ptr<editor::TAbstractCodeDesignerInterface> DesignerOver(project::TBRProjectItem &item,
                                                                     editor::TLinesEditSource &source) {
  std::unique_ptr<editor::TAbstractCodeDesignerInterface> designer =
      editor::CreateCodeDesigner(item.GetCodeLanguage(), uint8_t(item.Kind));
  if (!designer)
    return nullptr;
  designer->SetQuiet(true);
  designer->SetRootName(item.GetClassName());
  designer->SetServerLines(&source);
  return designer;
}

// The query of the current document when its editor is open.
project::TBRProjectItem *CurrentQuery() {
  // A null current form also ends in null here, since dynamic_cast passes null through.
  TDocumentTabs *tabs = TDocumentTabs::Instance();
  auto *form = tabs ? dynamic_cast<TItemEditorForm *>(tabs->Panel()->CurrentForm()) : nullptr;
  if (!form || !form->Item().Editor || form->Item().Kind != project::ikQuery)
    return nullptr;
  return &form->Item();
}

bool HasProvider(project::TBRProjectItem &item) {
  std::string text;
  if (!StoredServerSource(item, text) || text.empty())
    return false;
  editor::TLinesEditSource source(SplitSource(text).Lines);
  std::unique_ptr<editor::TAbstractCodeDesignerInterface> designer = DesignerOver(item, source);
  return designer && designer->HasClass(item.GetClassName(), true);
}

// A provider without the attribute, or with any value but "false", is
// published (as the code model reads it).
bool ReadPublished(project::TBRProjectItem &item, const std::string &attrName) {
  std::string value;
  // A failed lookup counts as published. Otherwise the value is searched in lower case for "false"
  // anywhere in it, so "False" withdraws the class.
  return !PublishedToWSDLAttr(item, attrName, value) || rtl::LowerCase(value).find("false") == std::string::npos;
}

// The buttons' states follow every idle pass: the store is read again only
// for another query (or one renamed) and after a click wrote it.
struct TPublishedCache {
  // Only compared by address, never followed. Null forces the next Published call to read the
  // store.
  project::TBRProjectItem *Item = nullptr;
  std::string Name;
  bool Provider = false, Read = true, Write = true;
};
TPublishedCache &Cache() {
  static TPublishedCache cache;
  return cache;
}

bool Published(project::TBRProjectItem &item, const std::string &attrName) {
  TPublishedCache &cache = Cache();
  // The name is compared as well as the address because the class looked up is named after the
  // item. All three answers are refilled together, so they describe the same query.
  if (cache.Item != &item || cache.Name != item.GetName()) {
    cache.Item = &item;
    cache.Name = item.GetName();
    cache.Provider = HasProvider(item);
    cache.Read = ReadPublished(item, "WSRead");
    cache.Write = ReadPublished(item, "WSWrite");
  }
  return attrName == "WSRead" ? cache.Read : cache.Write;
}

// The buttons act on a query whose stored source declares its provider
// class (a new query has its source once it is saved).
bool CanPublish(project::TBRProjectItem &item) {
  // Called only to bring the cache to this item; without it Provider could still belong to the
  // query shown before.
  Published(item, "WSRead");
  return Cache().Provider;
}

// Null for other ribbon items, which is how the state provider tells that a button is not its own.
const char *AttributeOf(const std::string &itemName) {
  if (itemName == "Read")
    return "WSRead";
  if (itemName == "Write")
    return "WSWrite";
  return nullptr;
}

} // namespace

bool PublishedToWSDLAttr(project::TBRProjectItem &item, const std::string &attrName, std::string &value) {
  std::string text;
  if (!StoredServerSource(item, text) || text.empty())
    return false;
  // Declared before the designer, so that it is destroyed after it.
  editor::TLinesEditSource source(SplitSource(text).Lines);
  std::unique_ptr<editor::TAbstractCodeDesignerInterface> designer = DesignerOver(item, source);
  return designer && designer->GetClassAttribute(item.GetClassName(), attrName, true, value);
}

// The designer edits a copy of the source lines, which are joined again with their old kind of
// break and stored only when the text differs. Each path after a successful check-out ends in a
// check-in.
bool SetPublishedToWSDLAttr(project::TBRProjectItem &item, const std::string &attrName, const std::string &value) {
  if (!item.Data || !item.Data->CheckOut(true, false))
    return false;
  bool changed = false;
  try {
    foundation::TBRMemoryStream *stream = item.Data->GetEditStream(project::ssServer);
    const std::string text = stream ? std::string(stream->Bytes()) : std::string();
    const TSourceLines shape = SplitSource(text);
    editor::TLinesEditSource source(shape.Lines);
    // An absent stream gives an empty text and so no designer, which is why the stream can be used
    // below without a null check.
    std::unique_ptr<editor::TAbstractCodeDesignerInterface> designer =
        text.empty() ? nullptr : DesignerOver(item, source);
    if (designer) {
      designer->SetClassAttribute(item.GetClassName(), attrName, value, false, true);
      const std::string written = JoinSource(source.Items(), shape);
      // Comparing the whole text keeps an edit without effect, such as setting the value already
      // there, from being stored as a change.
      if (written != text) {
        stream->Clear();
        stream->WriteBuffer(written.data(), int32_t(written.size()));
        changed = true;
      }
    }
  } catch (...) {
    // The item must be checked in before the exception leaves, or it would stay checked out.
    item.Data->CheckIn(true);
    throw;
  }
  // The argument is true when nothing was written, as in the read-only path, and false after a
  // change.
  item.Data->CheckIn(!changed);
  return changed;
}

void InstallWSDLPublishButtons(TRibbonBar &ribbon) {
  for (const char *name : {"Read", "Write"})
    ribbon.SetHandler(name, [attr = std::string(AttributeOf(name))] {
      // The query is looked up at each click, so the handler holds no item that could be gone by
      // then.
      if (project::TBRProjectItem *query = CurrentQuery()) {
        SetPublishedToWSDLAttr(*query, attr, Published(*query, attr) ? "False" : "True");
        // Dropping the cached item makes the next state request read the attribute just written.
        Cache().Item = nullptr;
      }
    });
  ribbon.AddItemStateProvider([](const std::string &name, bool &enabled, bool &down) {
    const char *attr = AttributeOf(name);
    if (!attr)
      return false;
    project::TBRProjectItem *query = CurrentQuery();
    enabled = query && CanPublish(*query);
    // Tested only when enabled: a query without a provider class also lacks the attribute, which
    // Published reports as published, and the button would look pressed.
    down = enabled && Published(*query, attr);
    return true;
  });
}

} // namespace bravel::shell
