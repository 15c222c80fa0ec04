// The XML tree: building, lookups, namespaces, and its text form written
// through a serializer and read back from a reader's tokens.
#include "foundation/XMLDocument.h"

#include "foundation/Messages.h"
#include "foundation/XMLTextSerializer.h"
#include "foundation/XmlParser.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Stream.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>

namespace bravel::foundation {

namespace {

bool IsNameStart(std::string_view token) {
  if (token.empty())
    return false;
  const char c = token[0];
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || static_cast<unsigned char>(c) >= 128;
}

bool SameAsciiText(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z')
      x = char(x - 32);
    if (y >= 'a' && y <= 'z')
      y = char(y - 32);
    if (x != y)
      return false;
  }
  return true;
}

bool StartsWithAsciiText(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && SameAsciiText(text.substr(0, prefix.size()), prefix);
}

std::string_view CutAtBlank(std::string_view name) { return name.substr(0, std::min(name.find(' '), name.size())); }

std::string_view LocalPart(std::string_view name) {
  const size_t colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Equality with a short fixed text and a start with one, compared in place:
// the loader's loops test every token against several.
inline bool IsText(std::string_view token, std::string_view text) {
  if (token.size() != text.size())
    return false;
  for (size_t i = 0; i < text.size(); ++i)
    if (token[i] != text[i])
      return false;
  return true;
}

inline bool BeginsWith(std::string_view token, std::string_view text) {
  return token.size() >= text.size() && IsText(std::string_view(token.data(), text.size()), text);
}

// A value token loses its enclosing double quotes or apostrophes.
inline std::string_view Unquote(std::string_view value) {
  const size_t size = value.size();
  if (size >= 2 && (value[0] == '"' || value[0] == '\'') && value[size - 1] == value[0])
    return std::string_view(value.data() + 1, size - 2);
  return value;
}

// The lines of a text split at CR LF, CR or LF; a final line break makes
// no extra line.
template <class TFunc> void ForEachLine(std::string_view text, TFunc &&func) {
  size_t start = 0;
  const size_t size = text.size();
  while (start < size) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos)
      end = size;
    const bool last = end >= size || (end + 1 == size) || (text[end] == '\r' && end + 2 == size && text[end + 1] == '\n');
    func(text.substr(start, end - start), last);
    if (end >= size)
      break;
    start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
}

// What lies between the opening and the closing of a section token, with
// the line breaks directly inside them dropped.
std::string SectionText(std::string_view token, size_t openLength, std::string_view close) {
  std::string_view inner;
  if (token.size() >= openLength + close.size() && token.ends_with(close))
    inner = token.substr(openLength, token.size() - openLength - close.size());
  else if (token.size() > openLength)
    inner = token.substr(openLength);
  while (!inner.empty() && (inner.front() == '\r' || inner.front() == '\n'))
    inner.remove_prefix(1);
  while (!inner.empty() && (inner.back() == '\r' || inner.back() == '\n'))
    inner.remove_suffix(1);
  return std::string(inner);
}

// The writer ends the text before an element's first child with a line
// break and the child's indentation; reading takes that layout off again,
// so a save and a load give the same text back (not a text that grows by a
// line break and an indentation with every save).
std::string_view WithoutLayoutTail(std::string_view text) {
  size_t end = text.size();
  while (end > 0 && text[end - 1] == ' ')
    --end;
  if (end >= 2 && text[end - 2] == '\r' && text[end - 1] == '\n')
    return text.substr(0, end - 2);
  if (end >= 1 && (text[end - 1] == '\n' || text[end - 1] == '\r'))
    return text.substr(0, end - 1);
  return text;
}

// Values are written as they are, in double quotes; one that holds a double
// quote (read from apostrophes) goes back into apostrophes, so that it reads
// back whole.
char QuoteFor(std::string_view value) {
  bool doubleQuote = false, apostrophe = false;
  for (const char c : value) {
    doubleQuote |= c == '"';
    apostrophe |= c == '\'';
  }
  return doubleQuote && !apostrophe ? '\'' : '"';
}

[[noreturn]] void RaiseLoadError(TSerializer &reader, const std::string &message) {
  reader.Error(message);
  // A serializer whose Error does not raise still ends the load here.
  throw EXMLParseError(message);
}

} // namespace

// Tree memory -----------------------------------------------------------------

namespace xmltree {

namespace {

// A page that one read carves blocks from. Live counts the blocks not yet
// freed, plus OpenBias while the read still carves from the page, so that
// blocks freed during the read cannot bring the count to zero.
struct TPage {
  std::atomic<uint64_t> Live;
  uint64_t Carved;
  char *Next;
  char *End;
};
constexpr uint64_t OpenBias = uint64_t(1) << 62;

// Every block begins with a header that names its page, or null for a heap
// block; 16 bytes keep the block as aligned as the heap's.
constexpr size_t HeaderSize = 16;
constexpr size_t LargestPageSize = 64 * 1024;

struct TReadPages {
  int Depth = 0;
  TPage *Current = nullptr;
  size_t NextPageSize = 0;
};
thread_local TReadPages ReadPages;

void ReleaseFromPage(TPage *page, uint64_t count) {
  if (page->Live.fetch_sub(count, std::memory_order_acq_rel) == count)
    std::free(page);
}

// The read no longer carves from its current page.
void CloseCurrentPage() {
  if (TPage *page = ReadPages.Current) {
    ReadPages.Current = nullptr;
    ReleaseFromPage(page, OpenBias - page->Carved);
  }
}

void *FromHeap(size_t size) {
  void **header = static_cast<void **>(::operator new(size + HeaderSize));
  *header = nullptr;
  return reinterpret_cast<char *>(header) + HeaderSize;
}

// Blocks are carved while a thread reads a tree: the pages it takes serve
// that read only. The first page is sized for the text when its length is
// known; later ones double up to LargestPageSize.
class TReadScope {
public:
  explicit TReadScope(size_t textSize = 0) {
    if (ReadPages.Depth++ == 0)
      ReadPages.NextPageSize = std::clamp<size_t>(textSize / 2, 2048, LargestPageSize);
  }
  ~TReadScope() {
    if (--ReadPages.Depth == 0)
      CloseCurrentPage();
  }
  TReadScope(const TReadScope &) = delete;
  TReadScope &operator=(const TReadScope &) = delete;
};

} // namespace

void *Allocate(size_t size) {
  if (ReadPages.Depth == 0 || size > LargestPageSize)
    return FromHeap(size);
  const size_t need = HeaderSize + ((size + 15) & ~size_t(15));
  TPage *page = ReadPages.Current;
  if (!page || size_t(page->End - page->Next) < need) {
    // Blocks large for the pages of this read come from the heap, so that
    // a page wastes little at its end.
    if (need > ReadPages.NextPageSize / 4)
      return FromHeap(size);
    CloseCurrentPage();
    const size_t pageSize = ReadPages.NextPageSize;
    ReadPages.NextPageSize = std::min(pageSize * 2, LargestPageSize);
    void *memory = std::malloc(pageSize);
    if (!memory)
      throw std::bad_alloc();
    page = ::new (memory) TPage{{OpenBias}, 0, nullptr, nullptr};
    page->Next = static_cast<char *>(memory) + ((sizeof(TPage) + 15) & ~size_t(15));
    page->End = static_cast<char *>(memory) + pageSize;
    ReadPages.Current = page;
  }
  void **header = reinterpret_cast<void **>(page->Next);
  *header = page;
  page->Next += need;
  ++page->Carved;
  return reinterpret_cast<char *>(header) + HeaderSize;
}

void Free(void *block) noexcept {
  if (!block)
    return;
  void **header = reinterpret_cast<void **>(static_cast<char *>(block) - HeaderSize);
  if (TPage *page = static_cast<TPage *>(*header))
    ReleaseFromPage(page, 1);
  else
    ::operator delete(header);
}

} // namespace xmltree

// TXMLAttributes --------------------------------------------------------------

namespace {

// The list operations the attribute set and the element share.
TXMLAttribute *FindIn(TXMLAttributeList &items, std::string_view name) {
  for (auto &attribute : items)
    if (attribute.Name() == name)
      return &attribute;
  return nullptr;
}

void AppendTo(TXMLAttributeList &items,
              const std::vector<std::pair<std::string_view, std::string_view>> &attributes) {
  items.reserve(items.size() + attributes.size());
  for (const auto &[name, value] : attributes)
    items.emplace_back(name, value);
}

void RemoveFrom(TXMLAttributeList &items, const TXMLAttribute *attribute) {
  for (auto it = items.begin(); it != items.end(); ++it)
    if (&*it == attribute) {
      items.erase(it);
      return;
    }
}

} // namespace

TXMLAttribute *TXMLAttributes::Find(std::string_view name) { return FindIn(FItems, name); }

TXMLAttribute &TXMLAttributes::Add(std::string name, std::string value) {
  return FItems.emplace_back(std::move(name), std::move(value));
}

void TXMLAttributes::Append(const std::vector<std::pair<std::string_view, std::string_view>> &attributes) {
  AppendTo(FItems, attributes);
}

void TXMLAttributes::Remove(const TXMLAttribute *attribute) { RemoveFrom(FItems, attribute); }

// TXMLElement -------------------------------------------------------------------

TXMLElement::TXMLElement(std::string_view nameText, TXMLElement *parent, std::string_view text)
    : FText(text), FParent(parent), FKind(TXMLNodeKind::nkElement) {
  const size_t blank = nameText.find(' ');
  FName.assign(nameText.substr(0, std::min(blank, nameText.size())));
  if (blank == std::string_view::npos)
    return;
  // Attribute text: name="value" words separated by blanks; blanks cannot
  // stand inside a value.
  std::string_view rest = nameText.substr(blank + 1);
  while (!rest.empty()) {
    const size_t end = std::min(rest.find(' '), rest.size());
    std::string_view word = rest.substr(0, end);
    rest.remove_prefix(std::min(end + 1, rest.size()));
    if (word.empty())
      continue;
    const size_t equals = word.find('=');
    std::string_view name = word.substr(0, std::min(equals, word.size()));
    std::string_view value = equals == std::string_view::npos ? std::string_view() : word.substr(equals + 1);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    FAttributes.emplace_back(name, value);
  }
}

// The reader makes its nodes without text and fills it in later.
TXMLElement::TXMLElement(TXMLNodeKind kind, TXMLElement *parent, std::string_view text)
    : FParent(parent), FKind(kind) {
  if (!text.empty())
    FText.assign(text);
}

TXMLElement::~TXMLElement() { FreeChildren(FChildren); }

// Frees a subtree without recursion, so that no depth of nesting can
// exhaust the stack.
void TXMLElement::FreeChildren(TChildList &children) {
  TChildList pending;
  pending.swap(children);
  while (!pending.empty()) {
    TXMLElement *node = pending.back();
    pending.pop_back();
    pending.insert(pending.end(), node->FChildren.begin(), node->FChildren.end());
    node->FChildren.clear();
    delete node;
  }
}

std::string_view TXMLElement::LocalName() const { return LocalPart(FName); }

void TXMLElement::Clear() {
  FreeChildren(FChildren);
  FAttributes = {};
  FReadSize = 0;
}

void TXMLElement::TakeContentFrom(TXMLElement &source) {
  assert(&source != this && "content taken from another element");
  Clear();
  FName = source.FName;
  FText = std::move(source.FText);
  source.FText.clear();
  FAttributes.swap(source.FAttributes);
  source.FAttributes = {};
  FChildren.swap(source.FChildren);
  for (TXMLElement *child : FChildren)
    child->FParent = this;
  FTyped = source.FTyped;
  source.FTyped = false;
}

inline TXMLElement *TXMLElement::Adopt(TXMLElement *child, int index) {
  // Room for a designed control's usual children at once.
  if (FChildren.capacity() == 0)
    FChildren.reserve(8);
  if (index < 0 || index >= int(FChildren.size()))
    FChildren.push_back(child);
  else
    FChildren.insert(FChildren.begin() + index, child);
  return child;
}

namespace {

bool MatchesName(const TXMLElement &child, std::string_view name, bool full) {
  if (child.Kind() != TXMLNodeKind::nkElement)
    return false;
  return full ? child.Name() == name : child.LocalName() == name;
}

} // namespace

TXMLElement *TXMLElement::FindNthChild(std::string_view name, int n) const {
  name = CutAtBlank(name);
  if (name.empty())
    return nullptr;
  const bool full = name.find(':') != std::string_view::npos;
  for (TXMLElement *child : FChildren)
    if (MatchesName(*child, name, full) && n-- == 0)
      return child;
  return nullptr;
}

TXMLElement *TXMLElement::FindChild(std::string_view name) const { return FindNthChild(name, 0); }

int TXMLElement::CountChildren(std::string_view name) const {
  name = CutAtBlank(name);
  if (name.empty())
    return 0;
  const bool full = name.find(':') != std::string_view::npos;
  int count = 0;
  for (const TXMLElement *child : FChildren)
    count += MatchesName(*child, name, full);
  return count;
}

std::vector<TXMLElement *> TXMLElement::ChildrenNamed(std::string_view name) const {
  std::vector<TXMLElement *> matches;
  name = CutAtBlank(name);
  if (name.empty())
    return matches;
  const bool full = name.find(':') != std::string_view::npos;
  for (TXMLElement *child : FChildren)
    if (MatchesName(*child, name, full))
      matches.push_back(child);
  return matches;
}

TXMLElement *TXMLElement::FindChildByAttribute(std::string_view name, std::string_view attributeName,
                                               std::string_view value) const {
  name = CutAtBlank(name);
  if (name.empty())
    return nullptr;
  const bool full = name.find(':') != std::string_view::npos;
  for (TXMLElement *child : FChildren) {
    if (!MatchesName(*child, name, full))
      continue;
    const TXMLAttribute *attribute = child->FindAttribute(attributeName);
    if (attribute && attribute->Value() == value)
      return child;
  }
  return nullptr;
}

TXMLElement *TXMLElement::AddChild(std::string_view nameText, std::string_view text) {
  return Adopt(new TXMLElement(nameText, this, text), -1);
}

TXMLElement *TXMLElement::InsertChild(int index, std::string_view nameText, std::string_view text) {
  return Adopt(new TXMLElement(nameText, this, text), index);
}

TXMLElement *TXMLElement::AddCDataSection(std::string_view text) { return Adopt(new TXMLCDataSection(this, text), -1); }

TXMLElement *TXMLElement::AddComment(std::string_view text) { return Adopt(new TXmlCommentSection(this, text), -1); }

TXMLElement *TXMLElement::AddCDataFromStream(std::string_view name, rtl::TStream &stream) {
  TXMLElement *child = AddChild(name);
  const int64_t position = stream.Position();
  std::string data;
  try {
    const int64_t size = stream.Size();
    data.resize(size_t(size));
    stream.SetPosition(0);
    if (size > 0)
      stream.ReadBuffer(data.data(), int32_t(size));
  } catch (...) {
    stream.SetPosition(position);
    throw;
  }
  stream.SetPosition(position);
  std::string_view rest = data;
  for (size_t cut; (cut = rest.find("]]>")) != std::string_view::npos; rest.remove_prefix(cut + 3))
    child->AddCDataSection(rest.substr(0, cut));
  child->AddCDataSection(rest);
  return child;
}

void TXMLElement::RemoveChild(TXMLElement *child) {
  for (auto it = FChildren.begin(); it != FChildren.end(); ++it)
    if (*it == child) {
      FChildren.erase(it);
      delete child;
      return;
    }
}

void TXMLElement::DeleteChild(std::string_view name) {
  if (TXMLElement *child = FindChild(name))
    RemoveChild(child);
}

std::string TXMLElement::GetChildText(std::string_view name) const {
  const TXMLElement *child = FindChild(name);
  return child ? child->FText : std::string();
}

void TXMLElement::SetChildText(std::string_view nameText, std::string_view text) {
  if (TXMLElement *child = FindChild(nameText))
    child->FText.assign(text);
  else
    AddChild(nameText, text);
}

TXMLAttribute *TXMLElement::FindAttribute(std::string_view name) const {
  return FindIn(FAttributes, name);
}

std::string TXMLElement::GetAttribute(std::string_view name) const {
  const TXMLAttribute *attribute = FindAttribute(name);
  return attribute ? attribute->Value() : std::string();
}

void TXMLElement::SetAttribute(std::string_view name, std::string_view value) {
  if (TXMLAttribute *attribute = FindAttribute(name)) {
    if (attribute->Value() != value)
      attribute->SetValue(std::string(value));
  } else {
    FAttributes.emplace_back(name, value);
  }
}

void TXMLElement::RemoveAttribute(const TXMLAttribute *attribute) {
  RemoveFrom(FAttributes, attribute);
}



TXMLDocument *TXMLElement::GetDocument() const {
  const TXMLElement *root = this;
  while (root->FParent)
    root = root->FParent;
  return dynamic_cast<TXMLDocument *>(const_cast<TXMLElement *>(root));
}

bool TXMLElement::ParentIsSchema() const { return !FParent || FParent->LocalName() == "schema"; }

std::string TXMLElement::NamespacePrefix(std::string_view uri) const {
  for (const TXMLElement *element = this; element; element = element->FParent) {
    for (int i = 0; i < element->AttributeCount(); ++i) {
      const TXMLAttribute &attribute = element->FAttributes[size_t(i)];
      const std::string &name = attribute.Name();
      const bool plain = SameAsciiText(name, "xmlns");
      if (!plain && !StartsWithAsciiText(name, "xmlns:"))
        continue;
      if (SameAsciiText(attribute.Value(), uri))
        return plain ? std::string() : name.substr(6);
    }
  }
  return {};
}

bool TXMLElement::IsDefaultNamespace(std::string_view uri) const {
  for (const TXMLElement *element = this; element; element = element->FParent)
    for (int i = 0; i < element->AttributeCount(); ++i) {
      const TXMLAttribute &attribute = element->FAttributes[size_t(i)];
      if (SameAsciiText(attribute.Name(), "xmlns") && SameAsciiText(attribute.Value(), uri))
        return true;
    }
  return false;
}

std::string TXMLElement::QualifiedName(std::string_view uri, std::string_view name, bool useDefault) const {
  name = LocalPart(name);
  if (useDefault && IsDefaultNamespace(uri))
    return std::string(name);
  const std::string prefix = NamespacePrefix(uri);
  if (prefix.empty())
    return {};
  return prefix + ":" + std::string(name);
}

TXMLElement *TXMLElement::FindChildNS(std::string_view name, std::string_view uri) const {
  if (TXMLElement *child = FindChild(QualifiedName(uri, name, false)))
    return child;
  return FindChild(QualifiedName(uri, name, true));
}

TXMLElement *TXMLElement::FindNthChildNS(std::string_view name, std::string_view uri, int n) const {
  if (TXMLElement *child = FindNthChild(QualifiedName(uri, name, false), n))
    return child;
  return FindNthChild(QualifiedName(uri, name, true), n);
}

TXMLElement *TXMLElement::FindChildNSByAttribute(std::string_view name, std::string_view uri,
                                                 std::string_view attributeName, std::string_view value) const {
  if (TXMLElement *child = FindChildByAttribute(QualifiedName(uri, name, false), attributeName, value))
    return child;
  return FindChildByAttribute(QualifiedName(uri, name, true), attributeName, value);
}

// Writing ------------------------------------------------------------------------

namespace {

// Output through a serializer. Every text handed to Write and WriteLine is
// the whole piece the tree's text form names, since serializers may put each
// piece out in their own way.
class TSerializerOutput {
public:
  explicit TSerializerOutput(TSerializer &serializer) : FOut(serializer) {}

  // A new piece to fill, then Write or WriteLine.
  std::string &Piece() {
    FPiece.clear();
    return FPiece;
  }
  void Write() { FOut.Write(FPiece); }
  void WriteLine() { FOut.WriteLine(FPiece); }
  void Write(std::string_view text) { FOut.Write(text); }
  void WriteLine(std::string_view text) { FOut.WriteLine(text); }
  void Flush() { FOut.Flush(); }
  std::string_view Indent() { return FOut.Indent(); }
  void Raise() { FOut.SetIndentLevel(FOut.IndentLevel() + 1); }
  void Lower() { FOut.SetIndentLevel(FOut.IndentLevel() - 1); }
  bool TypeAttributes() const { return FOut.TypeAttributes(); }
  void SetTypeAttributes(bool on) { FOut.SetTypeAttributes(on); }
  // Sections write themselves: a descendant may write its own way.
  void Section(const TXMLElement &section) { const_cast<TXMLElement &>(section).SaveTo(FOut); }

private:
  TSerializer &FOut;
  std::string FPiece;
};

// Output straight into a text, as a string writer would make it: pieces go
// to the end of the text as they are made.
class TTextOutput {
public:
  explicit TTextOutput(std::string &text) : FText(text) {}

  std::string &Piece() { return FText; }
  void Write() {}
  void WriteLine() { FText.append("\r\n", 2); }
  void Write(std::string_view text) { FText.append(text); }
  void WriteLine(std::string_view text) {
    FText.append(text);
    FText.append("\r\n", 2);
  }
  void Flush() {}
  // As TSerializer::Indent: no deeper than its last level.
  std::string_view Indent() {
    static const std::string blanks(size_t(TSerializer::MaxIndentLevel) * 4, ' ');
    const int level = std::clamp(FLevel, 0, TSerializer::MaxIndentLevel);
    return std::string_view(blanks).substr(0, size_t(level) * 4);
  }
  void Raise() { ++FLevel; }
  void Lower() { --FLevel; }
  bool TypeAttributes() const { return FTypeAttributes; }
  void SetTypeAttributes(bool on) { FTypeAttributes = on; }
  inline void Section(const TXMLElement &section);

private:
  std::string &FText;
  int FLevel = 0;
  bool FTypeAttributes = false;
};

bool NamesTypeAttribute(std::string_view name) {
  if (name.size() < 8)
    return false;
  bool colon = false;
  for (const char c : name)
    colon |= c == ':';
  return colon && name.find("xsi:type") != std::string_view::npos;
}

template <class TOutput> void SaveAttributeSet(TOutput &out, const TXMLAttributeList &items) {
  // Type attributes are written only for a typed element.
  const bool typeAttributes = out.TypeAttributes();
  size_t total = 0;
  bool allWritten = true;
  for (const auto &attribute : items) {
    if (typeAttributes || !NamesTypeAttribute(attribute.Name()))
      total += attribute.Name().size() + attribute.Value().size() + 4;
    else
      allWritten = false;
  }
  const bool isLong = total > 80;
  // A long set puts every attribute after the first one written on a line
  // of its own (the first written, so that a type attribute left out does
  // not move the next one to a line of its own).
  bool first = true;
  for (const TXMLAttribute &attribute : items) {
    if (!allWritten && !typeAttributes && NamesTypeAttribute(attribute.Name()))
      continue;
    const char quote = QuoteFor(attribute.Value());
    const bool ownLine = isLong && !first;
    first = false;
    if (ownLine)
      out.WriteLine({});
    const std::string_view lead = ownLine ? out.Indent() : std::string_view(" ");
    std::string &piece = out.Piece();
    piece += lead;
    piece += attribute.Name();
    piece += '=';
    piece += quote;
    piece += attribute.Value();
    piece += quote;
    out.Write();
  }
}

template <class TOutput> void SaveCDataSection(TOutput &out, const TXMLCDataSection &section) {
  const bool raw = section.Raw();
  const std::string indent(raw ? std::string_view() : out.Indent());
  if (!raw) {
    std::string &piece = out.Piece();
    piece += indent;
    piece += "<![CDATA[";
    out.WriteLine();
  }
  ForEachLine(section.GetText(), [&](std::string_view line, bool last) {
    if (raw && last) {
      out.Write(line);
      return;
    }
    std::string &piece = out.Piece();
    if (!line.empty())
      piece += indent;
    piece += line;
    out.WriteLine();
  });
  out.Flush();
  if (!raw) {
    std::string &piece = out.Piece();
    piece += indent;
    piece += "]]>";
    out.WriteLine();
  }
}

template <class TOutput> void SaveCommentSection(TOutput &out, const TXMLElement &comment) {
  const std::string indent(out.Indent());
  std::string &open = out.Piece();
  open += indent;
  open += "<!--";
  out.WriteLine();
  ForEachLine(comment.GetText(), [&](std::string_view line, bool) {
    std::string &piece = out.Piece();
    piece += indent;
    piece += line;
    out.WriteLine();
  });
  std::string &close = out.Piece();
  close += indent;
  close += "-->";
  out.WriteLine();
}

void TTextOutput::Section(const TXMLElement &section) {
  if (section.Kind() == TXMLNodeKind::nkCDataSection)
    SaveCDataSection(*this, static_cast<const TXMLCDataSection &>(section));
  else
    SaveCommentSection(*this, section);
}

} // namespace

// Writes a subtree without recursion.
template <class TOutput> class TXMLTreeWriter {
public:
  explicit TXMLTreeWriter(TOutput &output) : FOut(output) {}

  void Save(const TXMLElement &top) {
    struct TFrame {
      const TXMLElement *Element;
      size_t Next;
    };
    std::vector<TFrame> stack;
    if (!Open(top))
      return;
    stack.push_back({&top, 0});
    while (!stack.empty()) {
      TFrame &frame = stack.back();
      if (frame.Next < frame.Element->FChildren.size()) {
        const TXMLElement &child = *frame.Element->FChildren[frame.Next++];
        if (Open(child))
          stack.push_back({&child, 0});
        continue;
      }
      Close(*frame.Element);
      stack.pop_back();
    }
  }

private:
  // Writes the start of a node; true when its children follow.
  bool Open(const TXMLElement &node) {
    switch (node.Kind()) {
    case TXMLNodeKind::nkCDataSection:
    case TXMLNodeKind::nkComment:
      FOut.Section(node);
      return false;
    case TXMLNodeKind::nkElement:
      break;
    }
    {
      std::string_view indent = FOut.Indent();
      std::string &piece = FOut.Piece();
      piece += indent;
      piece += '<';
      piece += node.FName;
      FOut.Write();
    }
    if (node.AttributeCount() > 0) {
      FOut.Raise();
      const bool typeAttributes = FOut.TypeAttributes();
      FOut.SetTypeAttributes(node.FTyped);
      SaveAttributeSet(FOut, node.FAttributes);
      FOut.SetTypeAttributes(typeAttributes);
      FOut.Lower();
    }
    if (!node.FChildren.empty()) {
      std::string &piece = FOut.Piece();
      piece += '>';
      AppendEscapedXMLText(piece, node.FText);
      FOut.WriteLine();
      FOut.Raise();
      return true;
    }
    if (!node.FText.empty()) {
      std::string &piece = FOut.Piece();
      piece += '>';
      AppendEscapedXMLText(piece, node.FText);
      piece += "</";
      piece += node.FName;
      piece += '>';
      FOut.WriteLine();
    } else {
      FOut.WriteLine(" />");
    }
    return false;
  }

  void Close(const TXMLElement &node) {
    FOut.Lower();
    std::string_view indent = FOut.Indent();
    std::string &piece = FOut.Piece();
    piece += indent;
    piece += "</";
    piece += node.FName;
    piece += '>';
    FOut.WriteLine();
  }

  TOutput &FOut;
};

void TXMLAttributes::SaveTo(TSerializer &serializer) {
  TSerializerOutput out(serializer);
  SaveAttributeSet(out, FItems);
}

void TXMLElement::SaveTo(TSerializer &serializer) {
  TSerializerOutput out(serializer);
  TXMLTreeWriter(out).Save(*this);
}

void TXMLCDataSection::SaveTo(TSerializer &serializer) {
  TSerializerOutput out(serializer);
  SaveCDataSection(out, *this);
}

void TXmlCommentSection::SaveTo(TSerializer &serializer) {
  TSerializerOutput out(serializer);
  SaveCommentSection(out, *this);
}

namespace {

// About the length of the element's text form, so that the text is made
// once at its size rather than grown by copies.
size_t EstimatedTextSize(const TXMLElement &top) {
  size_t size = 64;
  std::vector<std::pair<const TXMLElement *, size_t>> pending{{&top, 0}};
  while (!pending.empty()) {
    const auto [element, depth] = pending.back();
    pending.pop_back();
    const size_t indent = std::min(depth, size_t(TSerializer::MaxIndentLevel)) * 4;
    size += 2 * (indent + element->Name().size()) + element->GetText().size() + element->GetText().size() / 8 + 12;
    for (int i = 0; i < element->AttributeCount(); ++i) {
      const TXMLAttribute *attribute = element->GetAttributeByIndex(i);
      size += attribute->Name().size() + attribute->Value().size() + indent + 8;
    }
    for (int i = 0; i < element->ChildCount(); ++i)
      pending.emplace_back(element->GetChild(i), depth + 1);
  }
  return size;
}

} // namespace

std::string TXMLElement::AsXML() {
  std::string text;
  // A tree read from a text writes about that text again; otherwise the
  // tree is measured.
  text.reserve(FReadSize ? FReadSize + FReadSize / 8 + 256 : EstimatedTextSize(*this));
  TTextOutput out(text);
  if (TXMLDocument *document = dynamic_cast<TXMLDocument *>(this))
    document->SaveDeclaration(out);
  TXMLTreeWriter(out).Save(*this);
  return text;
}

// Reading ---------------------------------------------------------------------------

namespace {

// Tokens of any reader, through its serializer operations. A text reader's
// parser also reads name="value" and end tags in one step; the reader's own
// token is right again with the move that follows each.
class TSerializerTokens {
public:
  explicit TSerializerTokens(TSerializer &reader)
      : FIn(reader), FText(dynamic_cast<TXMLTextSerializer *>(&reader)) {}
  std::string_view Token() { return FIn.CurrentToken(); }
  void Next() { FIn.NextToken(); }
  [[noreturn]] void Fail(const std::string &message) { RaiseLoadError(FIn, message); }
  const std::string_view *NextQuotedValue() {
    return FText && FText->Parser().NextQuotedValue(FValue) ? &FValue : nullptr;
  }
  bool NextEndTag(std::string_view name) { return FText && FText->Parser().NextEndTag(name); }

private:
  TSerializer &FIn;
  TXMLTextSerializer *FText;
  std::string_view FValue;
};

} // namespace

// A text reader made for one load: the tree takes its tokens straight from
// the parser, as views into the text, and reports errors as every text
// reader does.
class TXMLTreeReader : public TXMLTextSerializer {
public:
  explicit TXMLTreeReader(std::string_view text) : FSource(text) { SetSource(text); }

  std::string_view Token() const { return FToken; }
  void Next() {
    if (!Parser().NextConstruct(FJoined, FToken))
      FToken = XMLEndMarker;
  }
  [[noreturn]] void Fail(const std::string &message) {
    Error(message);
    throw EXMLParseError(message);
  }
  // "=" and a quoted value, when they follow the current token in its line.
  const std::string_view *NextQuotedValue() { return Parser().NextQuotedValue(FToken) ? &FToken : nullptr; }
  // Next() when an attribute name follows in the tag; false otherwise, with
  // Next() still to be called.
  bool NextNameInTag() { return Parser().NextNameInTag(FToken); }
  // The name straight after "<", when it follows in its line.
  bool NextTagName() { return Parser().NextTagName(FToken); }
  // The name and ">" after "</", when they follow in its line.
  bool NextEndTag(std::string_view name) {
    if (!Parser().NextEndTag(name))
      return false;
    FToken = ">";
    return true;
  }

  // True for a view into the source text, which outlives the load; a
  // joined token lives only up to the next join.
  bool Lasting(std::string_view token) const {
    const std::less_equal<const char *> notAfter;
    return notAfter(FSource.data(), token.data()) &&
           notAfter(token.data() + token.size(), FSource.data() + FSource.size());
  }

private:
  std::string_view FSource;
  std::string_view FToken;
  std::string FJoined;
};

namespace {

// The names and values of one start tag while it is read. Tokens that stay
// valid through the whole load are held as they are; others are copied into
// Owned first.
struct TAttributeScratch {
  std::vector<std::pair<std::string_view, std::string_view>> Items;
  std::deque<std::string> Owned;
};

template <class TTokens> std::string_view Keep(TTokens &in, TAttributeScratch &scratch, std::string_view token) {
  if constexpr (requires { in.Lasting(token); })
    if (in.Lasting(token))
      return token;
  return scratch.Owned.emplace_back(token);
}

// Name, "=" and value tokens up to ">", "/>" or the end of the source.
template <class TTokens>
void LoadAttributeSet(TTokens &in, TXMLAttributeList &attributes, TAttributeScratch &scratch) {
  scratch.Items.clear();
  scratch.Owned.clear();
  // Set while the token is an attribute name the parser read after a value,
  // which needs none of the tests of a token that may be anything.
  bool nameAfterValue = false;
  for (;;) {
    std::string_view token = in.Token();
    if (!nameAfterValue) {
      if (IsText(token, ">") || IsText(token, "/>") || IsText(token, XMLEndMarker))
        break;
      if (!IsNameStart(token)) {
        AppendTo(attributes, scratch.Items);
        in.Fail(msg::XmlIdentifierExpectedLower);
      }
    }
    nameAfterValue = false;
    const std::string_view name = Keep(in, scratch, token);
    if constexpr (requires { in.NextQuotedValue(); }) {
      // The common form, name="value" in one line, read at once.
      if (const std::string_view *quoted = in.NextQuotedValue()) {
        scratch.Items.emplace_back(name, Keep(in, scratch, Unquote(*quoted)));
        if constexpr (requires { in.NextNameInTag(); })
          if (in.NextNameInTag()) {
            nameAfterValue = true;
            continue;
          }
        in.Next();
        continue;
      }
    }
    in.Next();
    if (in.Token() != "=") {
      AppendTo(attributes, scratch.Items);
      in.Fail(msg::XmlEqualsExpected);
    }
    in.Next();
    const std::string_view value = Keep(in, scratch, Unquote(in.Token()));
    in.Next();
    scratch.Items.emplace_back(name, value);
  }
  AppendTo(attributes, scratch.Items);
}

} // namespace

void TXMLAttributes::LoadFrom(TSerializer &serializer) {
  TSerializerTokens in(serializer);
  TAttributeScratch scratch;
  LoadAttributeSet(in, FItems, scratch);
}

// Reads a subtree from a reader's tokens without recursion: an explicit stack
// of open elements stands for the nesting.
template <class TTokens> class TXMLTreeLoader {
public:
  explicit TXMLTreeLoader(TTokens &reader) : FIn(reader) {}
  void LoadDocument(TXMLDocument &document) {
    Next();
    bool openSeen = false;
    for (;;) {
      if (Token() == "<?") {
        PassInstruction(&document);
      } else if (Token().starts_with("<!--")) {
        auto comment = std::make_unique<TXmlCommentSection>(&document, std::string_view());
        comment->FText = SectionText(Token(), 4, "-->");
        document.FProlog.push_back(std::move(comment));
        Next();
      } else if (Token() == "<") {
        // A document type declaration is passed over; anything else after
        // "<" is the root's tag name.
        Next();
        if (Token() != "!") {
          openSeen = true;
          break;
        }
        PassDeclaration();
      } else {
        break;
      }
    }
    Load(document, openSeen);
  }

  void Load(TXMLElement &top, bool openSeen = false) {
    if (Token().empty())
      Next();
    if (!Open(top, openSeen))
      return;
    while (!FStack.empty()) {
      TFrame &frame = FStack.back();
      TXMLElement &element = *frame.Element;
      const std::string_view token = Token();
      if (IsText(token, "</") || IsText(token, XMLEndMarker)) {
        if constexpr (requires { FIn.NextEndTag(element.FName); }) {
          // The common form, "</name>" in one line, read at once.
          if (IsText(token, "</") && FIn.NextEndTag(element.FName)) {
            Next();
            FStack.pop_back();
            ChildDone(&element);
            continue;
          }
        }
        Expect("</");
        Expect(element.FName);
        Expect(">");
        FStack.pop_back();
        ChildDone(&element);
      } else if (BeginsWith(token, "<![CDATA[")) {
        element.Adopt(new TXMLCDataSection(&element, {}), -1)->FText = SectionText(token, 9, "]]>");
        Next();
        ++frame.Next;
      } else if (BeginsWith(token, "<!--")) {
        element.Adopt(new TXmlCommentSection(&element, {}), -1)->FText = SectionText(token, 4, "-->");
        Next();
        ++frame.Next;
      } else if (!IsText(token, "<")) {
        // The next token may overwrite a joined one: keep its text.
        std::string_view piece = token;
        if (!Lasting(token)) {
          FPiece = token;
          piece = FPiece;
        }
        Next();
        // Layout only stands before a child; text before the end tag is
        // all the element's own.
        const bool beforeChild = !IsText(Token(), "</") && !IsText(Token(), XMLEndMarker);
        AppendUnescapedXMLText(element.FText, beforeChild ? WithoutLayoutTail(piece) : piece);
      } else {
        TXMLElement *child = frame.Next < element.FChildren.size()
                                 ? element.FChildren[frame.Next]
                                 : element.Adopt(new TXMLElement(TXMLNodeKind::nkElement, &element, {}), -1);
        if (child->FKind != TXMLNodeKind::nkElement) {
          // A section read into again takes the current token as its whole.
          child->FText = child->FKind == TXMLNodeKind::nkCDataSection ? SectionText(token, 9, "]]>")
                                                                        : SectionText(token, 4, "-->");
          ChildDone(child);
        } else if (!Open(*child, false)) {
          ChildDone(child);
        }
      }
    }
  }

private:
  struct TFrame {
    TXMLElement *Element;
    size_t Next; // the child to read into next
  };

  std::string_view Token() { return FIn.Token(); }
  void Next() { FIn.Next(); }
  // True when the token stays valid through the whole load.
  bool Lasting(std::string_view token) {
    if constexpr (requires { FIn.Lasting(token); })
      return FIn.Lasting(token);
    return false;
  }
  [[noreturn]] void Fail(const std::string &message) { FIn.Fail(message); }

  // The common form of a start tag, "<" and its name in one line, read at
  // once: true with the name as the token.
  bool NextTagName() {
    if constexpr (requires { FIn.NextTagName(); })
      return IsText(Token(), "<") && FIn.NextTagName();
    return false;
  }

  void Expect(std::string_view text) {
    if (Token() != text)
      Fail(rtl::Format(msg::XmlExpectingButFound, std::string(text), Token()));
    Next();
  }

  void PassInstructions() {
    while (IsText(Token(), "<?"))
      PassInstruction(nullptr);
  }

  // Moves up to "?>" (or the end of the source) and past it; a document
  // takes the encoding named in it.
  void PassInstruction(TXMLDocument *document) {
    Next();
    while (Token() != "?>" && Token() != XMLEndMarker) {
      if (document && Token() == "encoding") {
        Next();
        if (Token() != "=")
          continue;
        Next();
        if (Token() == "?>" || Token() == XMLEndMarker)
          continue;
        document->FEncoding.assign(Unquote(Token()));
      }
      Next();
    }
    Next();
  }

  // Passes over "<!DOCTYPE ...>" from its "!", with an internal subset in
  // brackets. Nothing in it is fetched or applied.
  void PassDeclaration() {
    int depth = 0;
    for (;;) {
      Next();
      const std::string_view token = Token();
      if (token == XMLEndMarker)
        return;
      if (token == "[") {
        ++depth;
      } else if (token == "]") {
        --depth;
      } else if (depth <= 0 && token == ">") {
        Next();
        return;
      } else if (depth > 0 && EndsSubset(token)) {
        Next();
        return;
      }
    }
  }

  // Text such as "]>" that closes the internal subset and the declaration.
  static bool EndsSubset(std::string_view text) {
    size_t end = text.find_last_not_of(" \t\r\n");
    if (end == std::string_view::npos || text[end] != '>')
      return false;
    const size_t bracket = text.find_last_not_of(" \t\r\n", end == 0 ? 0 : end - 1);
    return end > 0 && bracket != std::string_view::npos && text[bracket] == ']';
  }

  // Reads a start tag into element; true when content follows (the element
  // then stands on the stack), false when it was complete ("/>").
  bool Open(TXMLElement &element, bool openSeen) {
    if (!openSeen) {
      PassInstructions();
      if (!NextTagName())
        Expect("<");
    }
    const std::string_view name = Token();
    if (element.FName.empty()) {
      if (!IsNameStart(name))
        Fail(msg::XmlIdentifierExpected);
      element.FName = name;
    } else if (element.FName != name) {
      element.FName = name;
    }
    Next();
    if (!IsText(Token(), ">") && !IsText(Token(), "/>")) {
      element.FAttributes = {};
      LoadAttributeSet(FIn, element.FAttributes, FAttributeScratch);
      // An element read with its type attribute writes it again: a document
      // loaded and saved keeps the types of its typed values.
      for (const TXMLAttribute &attribute : element.FAttributes)
        element.FTyped |= NamesTypeAttribute(attribute.Name());
    }
    if (IsText(Token(), "/>")) {
      Next();
      return false;
    }
    Next();
    if (FStack.size() >= size_t(MaxXMLNesting))
      Fail(rtl::Format(msg::XmlNestedTooDeep, MaxXMLNesting));
    FStack.push_back({&element, element.FChildren.size()});
    PassInstructions();
    return true;
  }

  // After a child is complete: its parent moves on, unless the parent reads
  // only up to its "brn:header" child, which completes the parent too.
  void ChildDone(const TXMLElement *child) {
    while (!FStack.empty()) {
      TFrame &parent = FStack.back();
      if (parent.Element->FHeaderOnly && SameAsciiText(child->FName, "brn:header")) {
        child = parent.Element;
        FStack.pop_back();
        continue;
      }
      ++parent.Next;
      PassInstructions();
      return;
    }
  }

  TTokens &FIn;
  std::vector<TFrame> FStack;
  std::string FPiece;
  TAttributeScratch FAttributeScratch;
};

void TXMLElement::LoadFromXML(std::string_view text) {
  Clear();
  FReadSize = text.size() <= UINT32_MAX ? uint32_t(text.size()) : 0;
  xmltree::TReadScope pages(text.size());
  TXMLTreeReader in(text);
  TXMLTreeLoader loader(in);
  if (GetDocument() == this && !FParent)
    loader.LoadDocument(static_cast<TXMLDocument &>(*this));
  else
    loader.Load(*this);
}

void TXMLElement::LoadFrom(TSerializer &serializer) {
  TSerializerTokens in(serializer);
  xmltree::TReadScope pages;
  TXMLTreeLoader(in).Load(*this);
}

void TXMLCDataSection::LoadFrom(TSerializer &serializer) {
  SetText(SectionText(serializer.CurrentToken(), 9, "]]>"));
}

void TXmlCommentSection::LoadFrom(TSerializer &serializer) {
  SetText(SectionText(serializer.CurrentToken(), 4, "-->"));
}

// Documents ----------------------------------------------------------------------------

TXMLDocument::TXMLDocument(std::string_view rootName) : TXMLElement(rootName) {
  // Room for the system's three namespace declarations at once.
  ReserveAttributes(3);
  SetAttribute("xmlns:xsd", XMLSchemaNamespace);
  SetAttribute("xmlns:xsi", XMLSchemaInstanceNamespace);
}

TXMLDocument::~TXMLDocument() = default;

void TXMLDocument::Clear() {
  FProlog.clear();
  TXMLElement::Clear();
}

void TXMLDocument::AddNamespaces() {
  SetAttribute("xmlns:xsd", XMLSchemaNamespace);
  SetAttribute("xmlns:xsi", XMLSchemaInstanceNamespace);
  SetAttribute("xmlns:brn", BravelNamespace);
}

template <class TOutput> void TXMLDocument::SaveDeclaration(TOutput &out) {
  const char quote = QuoteFor(FEncoding);
  std::string declaration = rtl::Format(msg::XmlDeclaration, FEncoding);
  if (quote != '"') {
    declaration[declaration.size() - FEncoding.size() - 4] = quote;
    declaration[declaration.size() - 3] = quote;
  }
  out.WriteLine(declaration);
  for (const auto &comment : FProlog)
    out.Section(*comment);
}

void TXMLDocument::SaveTo(TSerializer &serializer) {
  TSerializerOutput out(serializer);
  SaveDeclaration(out);
  TXMLElement::SaveTo(serializer);
}

void TXMLDocument::LoadFrom(TSerializer &serializer) {
  TSerializerTokens in(serializer);
  xmltree::TReadScope pages;
  TXMLTreeLoader(in).LoadDocument(*this);
}

TBRXMLDocument::TBRXMLDocument(std::string_view rootName, bool withNamespaces) : TXMLDocument(rootName) {
  if (withNamespaces)
    AddNamespaces();
  else
    Clear();
}

} // namespace bravel::foundation
