// The query designer ribbon's "WSDL Publish" buttons: whether the open
// query's provider class is published to the WSDL document for reading and
// for writing.
#pragma once

#include <string>

namespace bravel::project {
class TBRProjectItem;
}

namespace bravel::shell {

class TRibbonBar;

// The provider class's ("<item>Provider") attribute attrName ("WSRead",
// "WSWrite") in the item's stored server-side source; false when the source
// has no such class or attribute. Main thread.
bool PublishedToWSDLAttr(project::TBRProjectItem &item, const std::string &attrName, std::string &value);
// Sets that attribute to value ("True", "False") in the stored source,
// through the item's dialect's code designer; false when nothing could be
// written (no record, no such class). Main thread.
bool SetPublishedToWSDLAttr(project::TBRProjectItem &item, const std::string &attrName, const std::string &value);

// "Read" and "Write": enabled while the current document is a query open in
// its editor, down while its provider is published that way (its attribute
// is not "false"); a click publishes or withdraws it.
void InstallWSDLPublishButtons(TRibbonBar &ribbon);

} // namespace bravel::shell
