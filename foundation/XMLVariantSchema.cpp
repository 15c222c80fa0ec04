// The carried-XML object and the registration of the XML object types.
#include "foundation/XMLVariantSchema.h"

#include "foundation/XMLDocument.h"
#include "foundation/XMLTextSerializer.h"

namespace bravel::foundation {

TXMLVariantSchema::~TXMLVariantSchema() { FreeElement(); }

void TXMLVariantSchema::FreeElement() {
  TSerializable::Free(FElement);
  // Null makes the next Element() call rebuild, and keeps Finalize followed by the destructor from
  // freeing one element twice.
  FElement = nullptr;
}

void TXMLVariantSchema::Initialize() {
  FText.clear();
  FreeElement();
}

void TXMLVariantSchema::Finalize() { FreeElement(); }

void TXMLVariantSchema::SetText(std::string text) {
  // Equal text keeps the cached element; a real change frees it, and references from Element()
  // then dangle.
  if (text == FText)
    return;
  FText = std::move(text);
  FreeElement();
}

void TXMLVariantSchema::BuildElement() {
  FreeElement();
  TSerializablePtr<TXMLElement> element = TSerializable::Create<TXMLElement>(std::string_view());
  // An empty text carries no XML: the element stays without a name.
  if (!FText.empty())
    element->LoadFromXML(FText);
  // Stored only once loaded: if LoadFromXML throws, FElement stays null and the next Element()
  // call tries again.
  FElement = element.release();
}

TXMLElement &TXMLVariantSchema::Element() {
  if (!FElement)
    BuildElement();
  // An override of BuildElement must call this class's version, which alone sets the private
  // FElement.
  return *FElement;
}

void TXMLVariantSchema::SaveTo(TSerializer &serializer) {
  // Otherwise a nameless element would be built and saved.
  if (FText.empty())
    return;
  Element().SaveTo(serializer);
}

void TXMLVariantSchema::LoadFrom(TSerializer &serializer) {
  TXMLStringSerializer writer;
  serializer.SaveTo(writer);
  writer.Flush();
  SetText(writer.Text());
}

void RegisterXMLObjects() {
  static bool registered = false;
  // Repeated calls register nothing more.
  if (registered)
    return;
  registered = true;
  RegisterSerializable("schema", TXMLVariantSchema::StaticClass());
}

} // namespace bravel::foundation
