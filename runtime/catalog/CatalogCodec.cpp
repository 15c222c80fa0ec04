/*
 * Turns the catalog's records into bytes and back. One layout template per record lists its fields
 * in stored order and runs with either a writing or a reading archive, so both directions share a
 * single description of the format. The archives rest on TRecordWriter and TRecordReader, which
 * handle four-byte numbers and texts preceded by their length. The resource file functions use the
 * same two classes to frame named records. Nothing in the bytes names a field, so reordering a
 * layout makes stored data unreadable; reading past the end throws ECatalogFormat.
 */
#include "runtime/catalog/CatalogCodec.h"

#include <sstream>

namespace bravel::runtime {
namespace {

// The two directions of one field list. A layout function takes either
// archive and names each stored field once, in stored order; the writer
// reads the values (it never changes them), the reader fills them.
class TWriteArchive {
public:
  void Int(int32_t &value) { FOut.Int32(value); }
  // A byte-sized field still takes four bytes in the record, the same as an int32_t.
  void Int(uint8_t &value) { FOut.Int32(value); }
  void Bool(bool &value) { FOut.Boolean(value); }
  void Text(std::string &value) { FOut.String(value); }
  void List(std::vector<std::string> &value) { FOut.StringList(value); }
  void CacheStyle(int32_t &held) { FOut.Int32(CacheStyleToStored(held)); }
  // Writes the count first and then the items without separators; the reader finds the end of an
  // item only by running the same layout.
  template <typename T, typename F> void Each(std::vector<T> &items, F each) {
    FOut.Int32(static_cast<int32_t>(items.size()));
    for (T &item : items)
      each(*this, item);
  }
  std::string Bytes() const { return FOut.Bytes(); }

private:
  TRecordWriter FOut;
};

class TReadArchive {
public:
  // The reader works directly on the caller's bytes, so they must outlive the archive. The name
  // and the offset serve its error messages.
  TReadArchive(std::string_view data, const std::string &what, size_t offset)
      : FIn(data.data(), 0, data.size(), what, offset) {}
  void Int(int32_t &value) { value = FIn.Int32(); }
  // Only the low byte is kept: a stored 258 reads as 2.
  void Int(uint8_t &value) { value = static_cast<uint8_t>(FIn.Int32()); }
  void Bool(bool &value) { value = FIn.Boolean(); }
  void Text(std::string &value) { value = FIn.String(); }
  void List(std::vector<std::string> &value) { value = FIn.StringList(); }
  void CacheStyle(int32_t &held) { held = CacheStyleFromStored(FIn.Int32()); }
  // Items are appended one at a time: a hostile count ends at the record's
  // end, never in one huge allocation.
  template <typename T, typename F> void Each(std::vector<T> &items, F each) {
    // Old contents are dropped before the count is read. A zero or negative count leaves the list
    // empty.
    items.clear();
    for (int32_t count = FIn.Int32(), i = 0; i < count; ++i) {
      T item;
      each(*this, item);
      items.push_back(std::move(item));
    }
  }

private:
  TRecordReader FIn;
};

// The flag is not stored, so writer and reader must pass the same value for the same image; a
// mismatch would shift what follows by four bytes.
template <class A> void BackgroundImage(A &a, TBackgroundImageData &image, bool withTransparency) {
  a.Text(image.FileName);
  a.Text(image.RepeatStyle);
  a.Text(image.XPos);
  a.Text(image.YPos);
  if (withTransparency)
    a.Int(image.Transparency);
}

template <class A> void Global(A &a, TGlobalRecord &record) {
  TGlobalSettings &g = record.Settings;
  a.Text(g.Title);
  a.Text(g.VappBrowserCharSet);
  // The enum travels through a local number because Int takes a reference to an integer; after
  // reading, the line below the call puts it back.
  int32_t vappType = static_cast<int32_t>(g.VappType);
  a.Int(vappType);
  g.VappType = static_cast<TVappType>(vappType);
  a.Text(g.Connector.DBName);
  // The flag has to pass through the archive before it is tested, since the reader learns only
  // here whether the connection fields follow. Without them those fields keep the values they had,
  // while DBName is stored in either case.
  a.Bool(g.HasDatabaseAddress);
  if (g.HasDatabaseAddress) {
    TConnectorSettings &c = g.Connector;
    a.Text(c.DBDriverID);
    a.Text(c.DBUserID);
    a.Text(c.DBPassword);
    a.Text(c.DBConnectionString);
    a.Bool(c.DBNeedToSetDir);
    a.Text(c.DBIdentifierLeftQuote);
    a.Text(c.DBIdentifierRightQuote);
    a.Text(c.DBParameterLeftQuote);
    a.Text(c.DBParameterRightQuote);
    a.Text(c.DBCharSet);
  }
  a.Text(g.MainFormName);
  a.Text(g.DefaultiPhonePage);
  a.Text(g.DefaultiPadPage);
  a.Text(g.DefaultMobilePage);
  // The order of this list is the stored order of the flags. A new flag in the middle would shift
  // the ones after it.
  for (bool *flag : {&g.UseFormAsDefaultPage, &g.UseIPhonePage, &g.UseIPadPage, &g.UseMobilePage,
                     &g.EncryptDataInTransit, &g.LogoutIfIdle, &g.UseCompression, &g.PackageResources})
    a.Bool(*flag);
  a.Text(g.CertificateFile);
  a.Text(g.CertificateKeyFile);
  a.Int(g.IdleTimeBeforeLogout);
  a.Int(g.HTTPPort);
  a.Int(g.HTTPSPort);
  a.Text(g.Background.Color);
  a.Int(g.Background.ImageEffectHeight);
  BackgroundImage(a, g.Background.CustomImage, false);
  BackgroundImage(a, g.Background.TextureImage, true);
  BackgroundImage(a, g.Background.GlareImage, true);
  a.Int(g.WebPageAlignment);
  a.Bool(g.LogStartupSteps);
  a.Int(g.PageMarginsLeft);
  a.Int(g.PageMarginsTop);
  a.Int(g.PageMarginsRight);
  a.Int(g.PageMarginsBottom);
  a.Bool(g.IE6Support);
  a.Each(record.MIMETypes, [](A &a, TMIMETypeData &mime) {
    a.Text(mime.MIMEType);
    a.Text(mime.Extension);
  });
  a.Text(g.BaseURL);
  a.Text(g.ThemeName);
  a.List(record.HTMLHeaders);
  a.Text(g.ProductVersion);
  a.Bool(g.UseBVD);
  a.Bool(g.IncludeVersionInfo);
  // The four numbers are present only with the flag set; otherwise the record ends after the flag.
  if (g.IncludeVersionInfo) {
    a.Int(g.VersionMajor);
    a.Int(g.VersionMinor);
    a.Int(g.VersionRelease);
    a.Int(g.VersionBuild);
  }
}

template <class A> void Module(A &a, TModuleData &module) {
  a.Text(module.FirstText);
  a.Text(module.Name);
  a.Bool(module.Include);
  a.Int(module.Kind);
  a.Bool(module.Flag);
}

// The fields block: the media part (stored-in-database flag to server cache
// frequency) follows only when its flag is set.
template <class A> void Field(A &a, TDBFieldInfo &field) {
  a.Text(field.Name);
  a.Text(field.SQLName);
  a.Text(field.ThirdText);
  a.Bool(field.IsKeyField);
  a.Int(field.DataType);
  a.Text(field.DisplayFormat);
  a.Text(field.FifthText);
  a.Int(field.IsRelation);
  a.Text(field.RelatedTable);
  a.Text(field.RelatedKeyField);
  a.Text(field.RelatedDisplayField);
  a.Bool(field.HasMediaSettings);
  // Without media settings the next field's data starts right here. On reading, the members below
  // keep their initial values.
  if (!field.HasMediaSettings)
    return;
  a.Bool(field.StoredInDatabase);
  a.Text(field.BlobFolder);
  a.CacheStyle(field.BrowserCacheStyle);
  a.Bool(field.AllowServerCaching);
  a.Int(field.ServerCacheFreq);
}

// Shared by tables, queries and packages: a count, then name and value texts in turn. Order and
// duplicates are kept, as the pairs sit in a vector.
template <class A> void Parameters(A &a, std::vector<std::pair<std::string, std::string>> &parameters) {
  a.Each(parameters, [](A &a, std::pair<std::string, std::string> &parameter) {
    a.Text(parameter.first);
    a.Text(parameter.second);
  });
}

// The table's texts come first, then the counted fields, then the parameter defaults.
// EncodeTableCatalog joins such items without a length, so the layout itself marks where one ends.
template <class A> void Table(A &a, TTableData &table) {
  a.Text(table.Name);
  a.Text(table.SQLName);
  a.Text(table.ThirdText);
  a.Text(table.ConnectorID);
  a.Each(table.Fields, Field<A>);
  Parameters(a, table.ParameterDefaults);
}

template <class A> void Query(A &a, TQueryData &query) {
  a.Text(query.Name);
  a.Text(query.SQLName);
  a.Text(query.ConnectorID);
  a.Each(query.Fields, Field<A>);
  a.List(query.ColumnTables);
  a.List(query.ColumnFields);
  Parameters(a, query.ParameterDefaults);
  a.Bool(query.QueryFlag);
  a.List(query.ExtensionBlock);
  a.List(query.FurtherTexts);
}

// IsReport is not among the fields: whether a document is a report follows from which of the two
// lists in EncodeDocuments holds it.
template <class A> void Document(A &a, TWebDocumentData &document) {
  a.Text(document.ConnectorID);
  a.Text(document.DataConnectorID);
  a.Text(document.Name);
  a.Text(document.DescriptionName);
  a.Bool(document.AllowServerCaching);
  a.Int(document.ServerCacheFreq);
  a.CacheStyle(document.BrowserCacheStyle);
  // No count is stored for the groups, so both directions must walk the same number of them. An
  // absent group takes up its Present flag and nothing else.
  for (TDocumentGroupData &group : document.Groups) {
    a.Bool(group.Present);
    if (!group.Present)
      continue;
    a.Text(group.FieldExpression);
    a.Int(group.SortOrder);
    a.Bool(group.ShowGroupHeaderFooter);
    a.Int(group.KeepTogether);
    a.Text(group.SQLExpression);
  }
  a.List(document.Expressions1);
  a.List(document.Expressions2);
  a.Each(document.Parameters, [](A &a, TWebParameterData &parameter) {
    a.Int(parameter.Category);
    a.Text(parameter.Name);
    a.Text(parameter.Definition1);
    a.Text(parameter.Definition2);
    a.Text(parameter.Value);
  });
}

template <class A> void Page(A &a, TPageData &page) {
  a.Text(page.Name);
  a.Text(page.State);
  a.Text(page.Params);
  a.Text(page.WebDocName);
  a.Text(page.Title);
  a.Text(page.Description);
  a.Int(page.ContentWidth);
  // Stored without a count, like the document groups: changing the number of options changes the
  // page format.
  for (bool &flag : page.SEOOptions)
    a.Bool(flag);
  a.List(page.URLs);
  a.List(page.URLParams);
}

template <class A> void Theme(A &a, TThemeData &theme) {
  a.Text(theme.Name);
  a.List(theme.Values);
}

template <class A> void BrowserConsts(A &a, TBrowserConstsModuleInfo &module) {
  a.Bool(module.UsedInDebugRuns);
  a.Bool(module.UsedInOtherRuns);
  a.Text(module.ModuleName);
  a.Int(module.DeclarationOffset);
  a.Int(module.DeclarationLength);
  a.List(module.ConstantNames);
  a.List(module.VariableNames);
}

template <class A> void Package(A &a, TPackageConfig &package) {
  a.Text(package.Name);
  Parameters(a, package.Settings);
}

// The bundle index file: the document, the IE6 flag, then every image.
template <class A> void BundleImage(A &a, TImageBundleEntry &e) {
  a.Text(e.ImageName);
  a.Text(e.RuntimeState);
  a.Text(e.SliceName);
  a.Text(e.FileName);
  a.Text(e.Theme);
  a.Int(e.ImageRepeat);
  a.Bool(e.Standalone);
  a.Bool(e.HasImage);
  a.Text(e.PositionX);
  a.Text(e.PositionY);
  // Thirteen numbers, 52 bytes in a row, in exactly this order.
  for (int32_t *value : {&e.OffsetLeft, &e.OffsetTop, &e.OffsetRight, &e.OffsetBottom, &e.Width, &e.Height,
                         &e.BackColor, &e.GroupIndex, &e.BundleOffsetX, &e.BundleOffsetY, &e.BundleWidth,
                         &e.BundleHeight, &e.BorderWidth})
    a.Int(*value);
  a.Text(e.BundleFileName);
  a.Bool(e.UseBackground);
  a.Bool(e.UseText);
  a.Text(e.BackgroundPosition);
}

template <class A> void ImageBundle(A &a, TImageBundleRecord &bundle) {
  a.Text(bundle.Document);
  a.Bool(bundle.IE6Support);
  a.Each(bundle.Images, BundleImage<A>);
}

// One value through the writer (the layouts take non-const references; the
// writer only reads them).
template <typename T, typename F> std::string Encode(const T &value, F layout) {
  TWriteArchive out;
  layout(out, const_cast<T &>(value));
  return out.Bytes();
}
// Starts from a default-constructed value, so optional parts that are not stored keep their
// defaults. Bytes after the last field of the layout are not looked at.
template <typename T, typename F> T Decode(std::string_view data, const std::string &what, size_t offset, F layout) {
  TReadArchive in(data, what, offset);
  T value;
  layout(in, value);
  return value;
}
// For records that are nothing but a counted list; an empty list becomes the four bytes of a zero
// count.
template <typename T, typename F> std::string EncodeAll(const std::vector<T> &items, F each) {
  TWriteArchive out;
  out.Each(const_cast<std::vector<T> &>(items), each);
  return out.Bytes();
}
template <typename T, typename F>
std::vector<T> DecodeAll(std::string_view data, const std::string &what, size_t offset, F each) {
  TReadArchive in(data, what, offset);
  std::vector<T> items;
  in.Each(items, each);
  return items;
}

} // namespace

// Lowest byte first, whatever the machine's own order: 258 is written as 02 01 00 00. The unsigned
// copy keeps the shifts free of sign bits, so -1 becomes four FF bytes.
TRecordWriter &TRecordWriter::Int32(int32_t value) {
  const auto bits = static_cast<uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8)
    FBytes += static_cast<char>((bits >> shift) & 0xFF);
  return *this;
}

// The length counts bytes, not characters, and no terminator follows: "Card" takes 4 + 4 = 8
// bytes. An empty text is a zero length alone.
TRecordWriter &TRecordWriter::String(std::string_view text) {
  Int32(static_cast<int32_t>(text.size()));
  FBytes.append(text);
  return *this;
}

TRecordWriter &TRecordWriter::StringList(const std::vector<std::string> &lines) {
  Int32(static_cast<int32_t>(lines.size()));
  for (const std::string &line : lines)
    String(line);
  return *this;
}

// Puts the number together byte by byte, so it may lie at any address and the machine's byte order
// does not matter. The bytes are read as unsigned, or one above 7F would spread its sign over the
// higher ones.
int32_t TRecordReader::Int32() {
  Need(4, "a number");
  const auto *bytes = reinterpret_cast<const unsigned char *>(FBase + FPosition);
  FPosition += 4;
  return static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                              static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24);
}

// A zero or negative length gives an empty text. The test comes before the cast to size_t, which
// would turn -1 into a huge count.
std::string TRecordReader::String() {
  const int32_t length = Int32();
  if (length <= 0)
    return {};
  return std::string(Bytes(static_cast<size_t>(length), "a text"));
}

// A count larger than the data holds ends with the exception of the first text that is missing,
// not with a large allocation up front.
std::vector<std::string> TRecordReader::StringList() {
  std::vector<std::string> result;
  for (int32_t count = Int32(), i = 0; i < count; ++i)
    result.push_back(String());
  return result;
}

// Returns a view into the input, not a copy, valid as long as the caller's bytes are. The position
// moves only after the check, so a failed read leaves it where it was.
std::string_view TRecordReader::Bytes(size_t count, const char *what) {
  Need(count, what);
  std::string_view result(FBase + FPosition, count);
  FPosition += count;
  return result;
}

void TRecordReader::Need(size_t count, const char *what) const {
  // Compares with what is left instead of adding count to the position, where a very large count
  // could wrap around and pass.
  if (FEnd - FPosition >= count)
    return;
  std::ostringstream message;
  // Positions are reported relative to the enclosing data: for a 10-byte record at offset 100, a
  // number wanted at position 8 gives "ends at byte 110 before a number of 4 bytes at byte 108".
  message << FWhat << " ends at byte " << FEnd + FMessageOffset << " before " << what << " of " << count
          << " bytes at byte " << FPosition + FMessageOffset;
  throw ECatalogFormat(message.str());
}

// Holds name, type and data size but not the data, which the caller has to append directly behind
// it. The size is checked before it is narrowed to the stored int32_t.
std::string TResourceFileWriter::RecordHead(std::string_view name, std::string_view type, size_t size) {
  if (size > MaxDataSize)
    throw ECatalogFormat("The resource \"" + std::string(name) + "\" is too large for a resource file");
  TRecordWriter head;
  head.String(name).String(type).Int32(static_cast<int32_t>(size));
  return head.Bytes();
}

std::string TResourceFileWriter::CountBytes(int32_t count) {
  TRecordWriter out;
  return out.Int32(count).Bytes();
}

// RecordHead throws before anything is appended, so a record that is too large leaves the earlier
// records and the count unchanged.
void TResourceFileWriter::AddRecord(std::string_view name, std::string_view type, std::string_view data) {
  FRecords += RecordHead(name, type, data.size());
  FRecords.append(data);
  ++FCount;
}

// The count stands first in the file but is known only at the end, which is why the records are
// gathered separately.
std::string TResourceFileWriter::Bytes() const { return CountBytes(FCount) + FRecords; }

// Walks the records in file order and hands each over as soon as it is read. If a later one is
// malformed, the callback has already seen those before it.
void ForEachResourceRecord(const char *base, size_t size, const std::string &what,
                           const std::function<void(const TResourceRecord &record)> &each) {
  TRecordReader stream(base, 0, size, what);
  const int32_t count = stream.Int32();
  for (int32_t index = 0; index < count; ++index) {
    TResourceRecord record;
    record.Index = static_cast<size_t>(index);
    record.Name = stream.String();
    record.Type = stream.String();
    const int32_t sizeField = stream.Int32();
    // Checked before the cast to size_t. The message counts records from 1, whereas record.Index
    // counts from 0.
    if (sizeField < 0)
      throw ECatalogFormat(what + ", record " + std::to_string(index + 1) + " \"" + record.Name +
                           "\" has the negative size " + std::to_string(sizeField));
    record.Size = static_cast<size_t>(sizeField);
    // Taken before Bytes moves the position on, so it is where the data starts. Data points into
    // the caller's buffer and is not copied.
    record.Offset = stream.Position();
    record.Data = stream.Bytes(record.Size, "the record's data").data();
    each(record);
  }
}

std::string EncodeGlobal(const TGlobalRecord &global) { return Encode(global, Global<TWriteArchive>); }
TGlobalRecord DecodeGlobal(std::string_view data, const std::string &what, size_t offset) {
  return Decode<TGlobalRecord>(data, what, offset, Global<TReadArchive>);
}

std::string EncodeVappGUID(const std::string &guid) { return TRecordWriter().String(guid).Bytes(); }
std::string DecodeVappGUID(std::string_view data, const std::string &what, size_t offset) {
  return TRecordReader(data.data(), 0, data.size(), what, offset).String();
}

std::string EncodeModules(const std::vector<TModuleData> &modules) { return EncodeAll(modules, Module<TWriteArchive>); }
std::vector<TModuleData> DecodeModules(std::string_view data, const std::string &what, size_t offset) {
  return DecodeAll<TModuleData>(data, what, offset, Module<TReadArchive>);
}

std::string EncodeTableItem(const TTableData &table) { return Encode(table, Table<TWriteArchive>); }
std::string EncodeQueryItem(const TQueryData &query) { return Encode(query, Query<TWriteArchive>); }
// Takes items already encoded by EncodeTableItem and EncodeQueryItem and adds just the two counts.
// Raw appends them without a length, giving the same bytes as an archive's Each, which
// DecodeTableCatalog relies on.
std::string EncodeTableCatalog(const std::vector<std::string> &tableItems, const std::vector<std::string> &queryItems) {
  TRecordWriter out;
  for (const auto *items : {&tableItems, &queryItems}) {
    out.Int32(static_cast<int32_t>(items->size()));
    for (const std::string &item : *items)
      out.Raw(item);
  }
  return out.Bytes();
}
void DecodeTableCatalog(std::string_view data, const std::string &what, std::vector<TTableData> &tables,
                        std::vector<TQueryData> &queries, size_t offset) {
  // One archive serves both lists, because the queries begin where the tables end. If the data
  // breaks off, the output lists may be partly filled when the exception leaves.
  TReadArchive in(data, what, offset);
  in.Each(tables, Table<TReadArchive>);
  in.Each(queries, Query<TReadArchive>);
}

std::string EncodeDocuments(const std::vector<TWebDocumentData> &documents) {
  TWriteArchive out;
  // Two counted lists are written, first the documents that are not reports, then the reports;
  // both are present even when empty. Within a kind the order is kept, but a report R before a
  // page P comes back as P, R.
  for (bool reports : {false, true}) {
    std::vector<TWebDocumentData> kind;
    for (const TWebDocumentData &document : documents)
      if (document.IsReport == reports)
        kind.push_back(document);
    out.Each(kind, Document<TWriteArchive>);
  }
  return out.Bytes();
}
std::vector<TWebDocumentData> DecodeDocuments(std::string_view data, const std::string &what, size_t offset) {
  TReadArchive in(data, what, offset);
  std::vector<TWebDocumentData> documents;
  for (bool reports : {false, true}) {
    std::vector<TWebDocumentData> kind;
    in.Each(kind, Document<TReadArchive>);
    for (TWebDocumentData &document : kind) {
      // Restores the flag from the list the document was found in; the loop must visit the kinds
      // in the order EncodeDocuments writes them.
      document.IsReport = reports;
      documents.push_back(std::move(document));
    }
  }
  return documents;
}

std::string EncodePages(const std::vector<TPageData> &pages) { return EncodeAll(pages, Page<TWriteArchive>); }
std::vector<TPageData> DecodePages(std::string_view data, const std::string &what, size_t offset) {
  return DecodeAll<TPageData>(data, what, offset, Page<TReadArchive>);
}

std::string EncodeThemes(const std::vector<TThemeData> &themes) { return EncodeAll(themes, Theme<TWriteArchive>); }
std::vector<TThemeData> DecodeThemes(std::string_view data, const std::string &what, size_t offset) {
  return DecodeAll<TThemeData>(data, what, offset, Theme<TReadArchive>);
}

std::string EncodeBrowserConsts(const TBrowserConstsModuleInfo &module) {
  return Encode(module, BrowserConsts<TWriteArchive>);
}
TBrowserConstsModuleInfo DecodeBrowserConsts(std::string_view data, const std::string &what, size_t offset) {
  return Decode<TBrowserConstsModuleInfo>(data, what, offset, BrowserConsts<TReadArchive>);
}

std::string EncodePackages(const std::vector<TPackageConfig> &packages) {
  return EncodeAll(packages, Package<TWriteArchive>);
}
std::vector<TPackageConfig> DecodePackages(std::string_view data, const std::string &what, size_t offset) {
  return DecodeAll<TPackageConfig>(data, what, offset, Package<TReadArchive>);
}

std::string EncodeImageBundle(const TImageBundleRecord &bundle) { return Encode(bundle, ImageBundle<TWriteArchive>); }
TImageBundleRecord DecodeImageBundle(std::string_view data, const std::string &what, size_t offset) {
  return Decode<TImageBundleRecord>(data, what, offset, ImageBundle<TReadArchive>);
}

std::string EncodeTextList(const std::vector<std::string> &lines) { return TRecordWriter().StringList(lines).Bytes(); }
std::vector<std::string> DecodeTextList(std::string_view data, const std::string &what, size_t offset) {
  return TRecordReader(data.data(), 0, data.size(), what, offset).StringList();
}

// Stored 0, 1 and 2 are held as 1, 2 and 0. Any other stored number is held as 0 too and would be
// written back as 2.
int32_t CacheStyleFromStored(int32_t stored) { return stored == 0 ? 1 : stored == 1 ? 2 : 0; }
// The inverse for the three held values: 1 becomes 0, 2 becomes 1, and 0 or anything else becomes
// 2. Change both functions together, or a style would not survive being written and read.
int32_t CacheStyleToStored(int32_t held) { return held == 1 ? 0 : held == 2 ? 1 : 2; }

} // namespace bravel::runtime
