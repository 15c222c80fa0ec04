// The serialisable object that carries a piece of XML unchanged, and the
// start-up registration of the XML object types.
#pragma once

#include <string>

#include "foundation/Serializer.h"

namespace bravel::foundation {

class TXMLElement;

// A piece of XML (such as an inline schema) kept as its text; the element
// built from the text is cached until the text changes. Registered under the
// type name "schema".
class TXMLVariantSchema : public TSerializable {
  BRAVEL_SERIALIZABLE_CLASS(TXMLVariantSchema, TSerializable)

public:
  TXMLVariantSchema() = default;
  ~TXMLVariantSchema() override;

  void Initialize() override;
  void Finalize() override;
  // The cached element saves itself into the serializer: into a text writer
  // it writes its XML, into a tree element nothing.
  void SaveTo(TSerializer &serializer) override;
  // The serializer (the element that holds the value) written as XML text
  // becomes the carried text.
  void LoadFrom(TSerializer &serializer) override;
  // A new element without a name, loaded from the text; it becomes the cache.
  virtual void BuildElement();

  const std::string &Text() const { return FText; }
  void SetText(std::string text);
  // The cached element, built first when there is none.
  TXMLElement &Element();

private:
  void FreeElement();

  std::string FText;
  TXMLElement *FElement = nullptr;
};

// Registers the serialisable types of the XML layer ("schema"). Called once
// from the program's start-up sequence.
void RegisterXMLObjects();

} // namespace bravel::foundation
