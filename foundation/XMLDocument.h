// The system's XML tree: attributes, elements (each itself a serializer),
// CDATA and comment sections, and the document with its declaration.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Serializer.h"

namespace bravel::rtl {
class TStream;
}

namespace bravel::foundation {

class TXMLDocument;

// The memory of tree nodes and of their attribute and child lists. While a
// thread reads a tree, these come from large pages taken for that one read
// (a page is freed with the last block carved from it); otherwise from the
// heap. Every block says where it came from, so any thread may free it.
namespace xmltree {
void *Allocate(size_t size);
void Free(void *block) noexcept;

template <class T> struct TAllocator {
  using value_type = T;
  TAllocator() = default;
  template <class U> TAllocator(const TAllocator<U> &) {}
  T *allocate(size_t count) {
    if (count > SIZE_MAX / sizeof(T))
      throw std::bad_array_new_length();
    return static_cast<T *>(Allocate(count * sizeof(T)));
  }
  void deallocate(T *block, size_t) noexcept { Free(block); }
  friend bool operator==(const TAllocator &, const TAllocator &) { return true; }
};
} // namespace xmltree

// One attribute: a name and a value, both held and written unchanged (never
// escaped or unescaped).
class TXMLAttribute {
public:
  TXMLAttribute(std::string &&name, std::string &&value) : FName(std::move(name)), FValue(std::move(value)) {}
  TXMLAttribute(std::string_view name, std::string_view value) : FName(name), FValue(value) {}

  const std::string &Name() const { return FName; }
  const std::string &Value() const { return FValue; }
  void SetValue(std::string value) { FValue = std::move(value); }

private:
  std::string FName;
  std::string FValue;
};

using TXMLAttributeList = std::vector<TXMLAttribute, xmltree::TAllocator<TXMLAttribute>>;

// The ordered attribute set of an element, owning its attributes. An
// attribute stays at its address until the set changes.
class TXMLAttributes : public TSerializable {
  BRAVEL_SERIALIZABLE_CLASS(TXMLAttributes, TSerializable)

public:
  TXMLAttributes() = default;

  int Count() const { return int(FItems.size()); }
  TXMLAttribute &Items(int index) { return FItems[size_t(index)]; }
  const TXMLAttribute &Items(int index) const { return FItems[size_t(index)]; }
  TXMLAttribute *Find(std::string_view name);
  TXMLAttribute &Add(std::string name, std::string value);
  // Room for that many attributes without growing again.
  void Reserve(int count) { FItems.reserve(size_t(count)); }
  void Remove(const TXMLAttribute *attribute);
  // Appends attributes made of the names and values given.
  void Append(const std::vector<std::pair<std::string_view, std::string_view>> &attributes);

  // The attributes as written in a start tag: " name=\"value\"" each, or,
  // when the set is long, every attribute after the first on a line of its
  // own. Type attributes ("xsi:type") only while the serializer's
  // TypeAttributes is set.
  void SaveTo(TSerializer &serializer) override;
  // Name, "=" and value tokens up to ">", "/>" or the end of the source.
  void LoadFrom(TSerializer &serializer) override;

private:
  template <class TOutput> friend class TXMLTreeWriter;
  friend class TXMLElement;
  TXMLAttributeList FItems;
};

// The deepest nesting of elements a load accepts: a text nested deeper is
// refused with "Elements are nested more than 500 deep" (EXMLParseError), as
// component streams stop at the same depth.
inline constexpr int MaxXMLNesting = 500;

// Tells the tree's node classes apart.
enum class TXMLNodeKind : uint8_t { nkElement, nkCDataSection, nkComment };

// One element of the tree: name (with its prefix), text (plain), attributes,
// children (elements, CDATA sections and comments) and its parent. Every
// element owns its attribute set and its children; freeing a root frees the
// tree. It is also a serializer: objects save their values into it as child
// elements (XMLElementSerializer.cpp). Lookups by name compare exactly
// unless said otherwise. One thread at a time.
class TXMLElement : public TSerializer {
  BRAVEL_SERIALIZABLE_CLASS(TXMLElement, TSerializer)

public:
  // The name text is split at its first blank: the part before is the name,
  // the rest is read as attribute text (name="value" words separated by
  // blanks) into the attribute set.
  explicit TXMLElement(std::string_view nameText, TXMLElement *parent = nullptr, std::string_view text = {});
  ~TXMLElement() override;
  // Nodes, of every node class, take their memory as their lists do.
  static void *operator new(size_t size) { return xmltree::Allocate(size); }
  static void operator delete(void *block) noexcept { xmltree::Free(block); }

  TXMLNodeKind Kind() const { return FKind; }
  const std::string &Name() const { return FName; }
  void SetName(std::string name) { FName = std::move(name); }
  // The name after its first ":", or the whole name.
  std::string_view LocalName() const;
  TXMLElement *Parent() const { return FParent; }
  bool Typed() const { return FTyped; }
  void SetTyped(bool typed) { FTyped = typed; }
  // When set on the element being read, reading stops after its child
  // named "brn:header" (ignoring case); the rest stays unread.
  bool HeaderOnly() const { return FHeaderOnly; }
  void SetHeaderOnly(bool headerOnly) { FHeaderOnly = headerOnly; }

  // Frees all children and the attribute set; name and text stay.
  virtual void Clear();
  // Frees what this element holds, then takes over the source's name, text,
  // attributes, children and type mark, leaving the source empty under its
  // name. The source must not be this element or one of its ancestors.
  void TakeContentFrom(TXMLElement &source);

  // Children. A name with ":" matches a child's full name, a plain name its
  // local name; the name is cut at its first blank first.
  TXMLElement *FindChild(std::string_view name) const;
  TXMLElement *FindNthChild(std::string_view name, int n) const;
  int CountChildren(std::string_view name) const;
  // The children FindNthChild would find for n = 0, 1, ..., in order: one
  // pass where a loop over FindNthChild would make many.
  std::vector<TXMLElement *> ChildrenNamed(std::string_view name) const;
  TXMLElement *FindChildByAttribute(std::string_view name, std::string_view attributeName,
                                    std::string_view value) const;
  TXMLElement *GetChild(int index) const { return FChildren[size_t(index)]; }
  int ChildCount() const { return int(FChildren.size()); }
  TXMLElement *AddChild(std::string_view nameText, std::string_view text = {});
  TXMLElement *InsertChild(int index, std::string_view nameText, std::string_view text = {});
  TXMLElement *AddCDataSection(std::string_view text);
  TXMLElement *AddComment(std::string_view text);
  // A child named name whose CDATA sections hold the stream's whole content,
  // cut at each "]]>" (which is not stored); joining the sections with
  // "]]>" gives the data back. The stream's position is put back, also when
  // reading fails (the failure passes on).
  TXMLElement *AddCDataFromStream(std::string_view name, rtl::TStream &stream);
  void RemoveChild(TXMLElement *child);
  void DeleteChild(std::string_view name);
  std::string GetChildText(std::string_view name) const;
  void SetChildText(std::string_view nameText, std::string_view text);

  // Attributes, by exact name. An attribute stays at its address until the
  // element's attributes change.
  TXMLAttribute *FindAttribute(std::string_view name) const;
  std::string GetAttribute(std::string_view name) const;
  TXMLAttribute *GetAttributeByIndex(int index) const { return &FAttributes[size_t(index)]; }
  int AttributeCount() const { return int(FAttributes.size()); }
  void SetAttribute(std::string_view name, std::string_view value);
  void RemoveAttribute(const TXMLAttribute *attribute);

  const std::string &GetText() const { return FText; }
  void SetText(std::string text) { FText = std::move(text); }

  // The element written as XML text by a string writer.
  std::string AsXML();
  // Clears the element, then reads it (a document with its prolog) from the
  // text as a string reader would.
  void LoadFromXML(std::string_view text);

  // The tree's own text form (see XMLDocument.cpp): writing through the
  // serializer's Write / WriteLine / Flush, reading through its tokens.
  void SaveTo(TSerializer &serializer) override;
  void LoadFrom(TSerializer &serializer) override;

  // Tree and namespaces.
  // The root of the tree when it is a document, otherwise null.
  TXMLDocument *GetDocument() const;
  // True without a parent or when the parent's local name is "schema".
  bool ParentIsSchema() const;
  // The prefix declared for the URI here or in an ancestor (empty for the
  // default namespace or when none is found).
  std::string NamespacePrefix(std::string_view uri) const;
  bool IsDefaultNamespace(std::string_view uri) const;
  // The plain name when useDefault is set and the URI is the default
  // namespace; else the prefix, ":" and the name, or an empty name (which
  // matches nothing) when no prefix is declared. A name given with a prefix
  // is taken by the part after its first ":".
  std::string QualifiedName(std::string_view uri, std::string_view name, bool useDefault) const;
  TXMLElement *FindChildNS(std::string_view name, std::string_view uri) const;
  TXMLElement *FindNthChildNS(std::string_view name, std::string_view uri, int n) const;
  TXMLElement *FindChildNSByAttribute(std::string_view name, std::string_view uri,
                                      std::string_view attributeName, std::string_view value) const;

  // Values as child elements (XMLElementSerializer.cpp).
  bool HasValue(std::string_view name) override;
  std::string ReadText(std::string_view name) override;
  void WriteText(std::string_view name, std::string_view text) override;
  void ReadObject(std::string_view name, TSerializable &object) override;
  void WriteObject(std::string_view name, TSerializable *object) override;
  TSerializablePtr<TSerializable> ReadNewObject(std::string_view name,
                                                const TSerializableClass &defaultClass) override;
  void WriteTypedObject(std::string_view name, TSerializable *object) override;
  void WriteList(std::string_view name, TSerializableList &list) override;
  void ReadList(std::string_view name, TSerializableList &list) override;
  void ReadSerializableList(std::string_view name, TSerializableList &list) override;
  void WriteSerializableList(std::string_view name, TSerializableList &list) override;
  void ReadTypedList(std::string_view name, TSerializableList &list) override;
  void WriteTypedList(std::string_view name, TSerializableList &list) override;
  void ReadStrings(std::string_view name, rtl::TStrings &strings) override;
  void WriteStrings(std::string_view name, const rtl::TStrings &strings) override;
  void WriteNestedStrings(std::string_view name, const rtl::TStrings &strings) override;
  void ReadNestedStrings(std::string_view name, rtl::TStrings &strings) override;
  // The name with " xsi:type=\"ns1:<type>\"" for an object of a registered
  // class; otherwise the name unchanged.
  std::string TypedName(std::string_view name, const TSerializable *object) const;
  // The registered class named by the xsi:type of the child, else the
  // default class.
  const TSerializableClass &TypedClassOf(std::string_view name, const TSerializableClass &defaultClass) const;

protected:
  TXMLElement(TXMLNodeKind kind, TXMLElement *parent, std::string_view text);
  // Room for that many attributes without growing again.
  void ReserveAttributes(int count) { FAttributes.reserve(size_t(count)); }

private:
  template <class TTokens> friend class TXMLTreeLoader;
  template <class TOutput> friend class TXMLTreeWriter;
  inline TXMLElement *Adopt(TXMLElement *child, int index);
  using TChildList = std::vector<TXMLElement *, xmltree::TAllocator<TXMLElement *>>;
  static void FreeChildren(TChildList &children);

  // A tree holds many elements: the attributes are a plain list, and the
  // size of the text last read is kept in 32 bits (0 when it was larger).
  mutable TXMLAttributeList FAttributes;
  TChildList FChildren;
  std::string FText;
  std::string FName;
  TXMLElement *FParent;
  uint32_t FReadSize = 0; // the length of the text LoadFromXML last read
  TXMLNodeKind FKind;
  bool FTyped = false;
  bool FHeaderOnly = false;
};

// A child holding the content of one CDATA section; it has no name. While
// Raw is set it writes only its content: no opening or closing line, no
// indentation, no final line break.
class TXMLCDataSection : public TXMLElement {
  BRAVEL_SERIALIZABLE_CLASS(TXMLCDataSection, TXMLElement)

public:
  TXMLCDataSection(TXMLElement *parent, std::string_view text) : TXMLElement(TXMLNodeKind::nkCDataSection, parent, text) {}

  bool Raw() const { return FRaw; }
  void SetRaw(bool raw) { FRaw = raw; }

  void SaveTo(TSerializer &serializer) override;
  // The current token is the whole section; it is not moved past.
  void LoadFrom(TSerializer &serializer) override;

private:
  bool FRaw = false;
};

// A child holding the content of one comment; it has no name.
class TXmlCommentSection : public TXMLElement {
  BRAVEL_SERIALIZABLE_CLASS(TXmlCommentSection, TXMLElement)

public:
  TXmlCommentSection(TXMLElement *parent, std::string_view text) : TXMLElement(TXMLNodeKind::nkComment, parent, text) {}

  void SaveTo(TSerializer &serializer) override;
  void LoadFrom(TSerializer &serializer) override;
};

// The namespaces a document declares.
inline constexpr char XMLSchemaNamespace[] = "http://www.w3.org/2001/XMLSchema";
inline constexpr char XMLSchemaInstanceNamespace[] = "http://www.w3.org/2001/XMLSchema-instance";
inline constexpr char BravelNamespace[] = "http://www.bravel.dev/palvo";

// The root element of a document, with the comments before it (the prolog,
// owned) and the encoding named in the declaration ("windows-1252" unless
// set otherwise; written and read, never applied).
class TXMLDocument : public TXMLElement {
  BRAVEL_SERIALIZABLE_CLASS(TXMLDocument, TXMLElement)

public:
  // The root named rootName, declaring xmlns:xsd and xmlns:xsi.
  explicit TXMLDocument(std::string_view rootName);
  ~TXMLDocument() override;

  const std::string &Encoding() const { return FEncoding; }
  void SetEncoding(std::string encoding) { FEncoding = std::move(encoding); }
  int PrologCount() const { return int(FProlog.size()); }
  TXmlCommentSection *Prolog(int index) const { return FProlog[size_t(index)].get(); }

  // Frees the prolog, then clears the element (namespace declarations too).
  void Clear() override;
  // Sets xmlns:xsd, xmlns:xsi and xmlns:brn, each replaced when present.
  void AddNamespaces();

  // The declaration, the prolog comments, then the root element.
  void SaveTo(TSerializer &serializer) override;
  // Processing instructions (the declaration's encoding is kept), comments
  // and a document type declaration before the root, then the root.
  void LoadFrom(TSerializer &serializer) override;

private:
  template <class TTokens> friend class TXMLTreeLoader;
  friend class TXMLElement;
  // The declaration and the prolog comments.
  template <class TOutput> void SaveDeclaration(TOutput &out);
  std::vector<std::unique_ptr<TXmlCommentSection>> FProlog;
  std::string FEncoding = "windows-1252";
};

// A document that may declare the product namespace ("brn").
class TBRXMLDocument : public TXMLDocument {
  BRAVEL_SERIALIZABLE_CLASS(TBRXMLDocument, TXMLDocument)

public:
  // With namespaces: xmlns:xsd, xmlns:xsi and xmlns:brn; without: no
  // attribute at all.
  TBRXMLDocument(std::string_view rootName, bool withNamespaces);
};

} // namespace bravel::foundation
