// The handlers a design names for its document itself.
#include "designers/DocumentEvents.h"

#include "platform/component/BinaryStream.h"
#include "platform/component/Messages.h"
#include "platform/component/Persistent.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>

namespace bravel::designers {

namespace {

// What a document connects on the server (printing, execution, its records,
// uploads) and the browser's events of a form.
constexpr const char *DocumentEventNames[] = {
    "OnBeforePrint",      "OnAfterPrint",          "OnPrintStyle",           "OnPrintHTML",
    "OnPrintHTMLHeader",  "OnPrintHTMLBodyStart",  "OnPrintHTMLBodyEnd",     "OnPrintLoadingMessage",
    "OnAfterExecute",     "OnBeforeExecute",       "OnFirstRecord",          "OnNextRecord",
    "OnShutdown",         "OnStart",               "OnPaint",                "OnBeforeUploadFinalize",
    "OnProcessFileUpload", "OnFocus",              "OnBlur",                 "OnClick",
    "OnDblClick",         "OnMouseOver",           "OnMouseOut",             "OnMouseDown",
    "OnMouseUp",          "OnMouseMove",           "OnKeyUp",                "OnKeyDown",
    "OnChange",           "OnContextMenu",         "OnResize",               "OnScroll",
    "OnCreate",           "OnDestroy",             "OnUpdate",               "OnReady",
    "OnBeforeShow",       "OnAfterShow",           "OnWriteHistory",         "OnReadHistory",
    "OnBeforeSubmit",     "OnAfterSubmit",         "OnBeforeRefresh",        "OnClose",
    "OnAfterRefresh",     "OnBeforeDataChange",    "OnAfterDataChange",      "OnBeforeDBNavigate",
    "OnAfterDBNavigate",  "OnBeforeDataModeChange", "OnAfterDataModeChange", "OnBeforePushedOrPulled",
    "OnAfterPushedOrPulled", "OnBeforeGrowOrShrink", "OnAfterGrowOrShrink",  "OnHyperlinkClick",
    "OnShow",             "OnOpenForm"};

// Takes the kind byte first, since it decides which length form the text that follows has. A nil
// value gives an empty name, which DefineDocumentEvents treats as no handler; a value of any other
// kind throws instead of being skipped.
std::string ReadHandlerName(component::TBinaryReader &reader) {
  const auto kind = component::TValueKind(reader.ReadKindByte());
  if (kind == component::TValueKind::vaIdent || kind == component::TValueKind::vaString)
    return reader.ReadShortString();
  if (kind == component::TValueKind::vaLString || kind == component::TValueKind::vaUTF8String)
    return reader.ReadLongString();
  if (kind == component::TValueKind::vaNil)
    return std::string();
  throw rtl::EReadError(component::msg::InvalidPropertyValue);
}

} // namespace

// Defines one property for each name in the table, in table order, whatever order handlers has.
// The read callback keeps a reference to handlers, so the list must live as long as the filer may
// still call it.
void DefineDocumentEvents(component::TFiler &filer, TDocumentEventHandlers &handlers) {
  for (const char *event : DocumentEventNames) {
    // Names compare without regard to case, so an entry stored as "onclick" is found for
    // "OnClick".
    auto found = std::find_if(handlers.begin(), handlers.end(),
                              [event](const auto &entry) { return rtl::SameText(entry.first, event); });
    // A copy, not a reference into the list: a read callback erases and appends entries, which
    // would leave a reference to the old string dangling.
    const std::string handler = found == handlers.end() ? std::string() : found->second;
    filer.DefineProperty(
        event,
        [&handlers, event](component::TBinaryReader &reader) {
          // Read before the list is touched, so a value of the wrong kind throws while the event's
          // old entry is still in place.
          std::string name = ReadHandlerName(reader);
          // Dropping the old entry first keeps the list to one entry for an event that is read
          // twice, and lets an empty name remove the handler. The new entry goes to the end, under
          // the table's spelling.
          std::erase_if(handlers, [event](const auto &entry) { return rtl::SameText(entry.first, event); });
          if (!name.empty())
            handlers.emplace_back(event, std::move(name));
        },
        [handler](component::TBinaryWriter &writer) { writer.WriteIdent(handler); }, !handler.empty());
  }
}

// An event without a case of its own gets the Sender alone, so an unknown name is no error.
// "OnFirstRecord" gives Sender, then EndOfDocument as a var parameter.
std::vector<TDocumentEventParameter> DocumentEventParameters(std::string_view event) {
  std::vector<TDocumentEventParameter> parameters{{false, "Sender", "TObject"}};
  if (rtl::SameText(event, "OnBeforeExecute"))
    parameters.push_back({true, "PContinue", "Boolean"});
  else if (rtl::SameText(event, "OnFirstRecord") || rtl::SameText(event, "OnNextRecord"))
    parameters.push_back({true, "EndOfDocument", "Boolean"});
  return parameters;
}

} // namespace bravel::designers
