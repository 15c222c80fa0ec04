// The MIME table and its built-in entries.
#include "project/MIMETypes.h"

#include <algorithm>

#include "foundation/XMLIniFile.h"
#include "platform/rtl/SysUtils.h"
#include "project/Messages.h"
#include "project/ProjectServices.h"

namespace bravel::project {

namespace {

// The built-in table by type: the extensions of each type, in table order.
struct TBuiltInGroup {
  // Written once per group, and copied into a separate entry for each of the group's extensions.
  const char *Type;
  // Lower case, without the dot, and separated by exactly one space: the constructor splits at
  // each space, so a doubled space would add an entry with an empty extension.
  const char *Extensions;
};

// Row order matters where an extension stands in two rows: the constructor's sort leaves such
// entries in this order and FindByExt returns the first. Moving "text/rtf" above "application/rtf"
// would change the type found for "rtf".
constexpr TBuiltInGroup BuiltInGroups[] = {
    {"application/andrew-inset", "ez"},
    {"application/mac-binhex40", "hqx"},
    {"application/mac-compactpro", "cpt"},
    {"application/msword", "doc"},
    {"application/octet-stream", "bin class dll dms exe img iso lha lzh so"},
    {"application/ogg", "ogg"},
    {"application/pdf", "pdf"},
    {"application/postscript", "ai eps ps"},
    {"application/rtf", "rtf"},
    {"application/smil", "smi smil"},
    {"application/vnd.mif", "mif"},
    {"application/vnd.ms-excel", "xls"},
    {"application/vnd.ms-powerpoint", "ppt"},
    {"application/vnd.oasis.opendocument.chart", "odc"},
    {"application/vnd.oasis.opendocument.database", "odb"},
    {"application/vnd.oasis.opendocument.formula", "odf"},
    {"application/vnd.oasis.opendocument.graphics", "odg"},
    {"application/vnd.oasis.opendocument.graphics-template", "otg"},
    {"application/vnd.oasis.opendocument.image", "odi"},
    {"application/vnd.oasis.opendocument.presentation", "odp"},
    {"application/vnd.oasis.opendocument.presentation-template", "otp"},
    {"application/vnd.oasis.opendocument.spreadsheet", "ods"},
    {"application/vnd.oasis.opendocument.spreadsheet-template", "ots"},
    {"application/vnd.oasis.opendocument.text", "odt"},
    {"application/vnd.oasis.opendocument.text-master", "odm"},
    {"application/vnd.oasis.opendocument.text-template", "ott"},
    {"application/vnd.oasis.opendocument.text-web", "oth"},
    {"application/vnd.sun.xml.calc", "sxc"},
    {"application/vnd.sun.xml.calc.template", "stc"},
    {"application/vnd.sun.xml.draw", "sxd"},
    {"application/vnd.sun.xml.draw.template", "std"},
    {"application/vnd.sun.xml.impress", "sxi"},
    {"application/vnd.sun.xml.impress.template", "sti"},
    {"application/vnd.sun.xml.math", "sxm"},
    {"application/vnd.sun.xml.writer", "sxw"},
    {"application/vnd.sun.xml.writer.global", "sxg"},
    {"application/vnd.sun.xml.writer.template", "stw"},
    {"application/vnd.symbian.install", "sis"},
    {"application/vnd.wap.wbxml", "wbxml"},
    {"application/vnd.wap.wmlc", "wmlc"},
    {"application/vnd.wap.wmlscriptc", "wmlsc"},
    {"application/x-bcpio", "bcpio"},
    {"application/x-bittorrent", "torrent"},
    {"application/x-bzip2", "bz2"},
    {"application/x-cdlink", "vcd"},
    {"application/x-chess-pgn", "pgn"},
    {"application/x-cpio", "cpio"},
    {"application/x-csh", "csh"},
    {"application/x-director", "dcr dir dxr"},
    {"application/x-dvi", "dvi"},
    {"application/x-futuresplash", "spl"},
    {"application/x-gtar", "gtar"},
    {"application/x-gzip", "gz tgz"},
    {"application/x-hdf", "hdf"},
    {"application/x-java-archive", "jar"},
    {"application/x-java-jnlp-file", "jnlp"},
    {"application/x-javascript", "js"},
    {"application/x-kchart", "chrt"},
    {"application/x-killustrator", "kil"},
    {"application/x-koan", "skd skm skp skt"},
    {"application/x-kpresenter", "kpr kpt"},
    {"application/x-kspread", "ksp"},
    {"application/x-kword", "kwd kwt"},
    {"application/x-latex", "latex"},
    {"application/x-netcdf", "cdf nc"},
    {"application/x-rpm", "rpm"},
    {"application/x-sh", "sh"},
    {"application/x-shar", "shar"},
    {"application/x-shockwave-flash", "swf"},
    {"application/x-stuffit", "sit"},
    {"application/x-sv4cpio", "sv4cpio"},
    {"application/x-sv4crc", "sv4crc"},
    {"application/x-tar", "tar"},
    {"application/x-tcl", "tcl"},
    {"application/x-tex", "tex"},
    {"application/x-texinfo", "texi texinfo"},
    {"application/x-troff", "roff t tr"},
    {"application/x-troff-man", "man"},
    {"application/x-troff-me", "me"},
    {"application/x-troff-ms", "ms"},
    {"application/x-ustar", "ustar"},
    {"application/x-wais-source", "src"},
    {"application/xhtml+xml", "xht xhtml"},
    {"application/zip", "zip"},
    {"audio/basic", "au snd"},
    {"audio/midi", "kar mid midi"},
    {"audio/mpeg", "mp2 mp3 mpga"},
    {"audio/x-aiff", "aif aifc aiff"},
    {"audio/x-mpegurl", "m3u"},
    {"audio/x-ms-wax", "wax"},
    {"audio/x-ms-wma", "wma"},
    {"audio/x-pn-realaudio", "ram rm"},
    {"audio/x-realaudio", "ra"},
    {"audio/x-wav", "wav"},
    {"chemical/x-pdb", "pdb"},
    {"chemical/x-xyz", "xyz"},
    {"image/bmp", "bmp"},
    {"image/gif", "gif"},
    {"image/ief", "ief"},
    {"image/jpeg", "jpe jpeg jpg"},
    {"image/png", "png"},
    {"image/tiff", "tif tiff"},
    {"image/vnd.djvu", "djv djvu"},
    {"image/vnd.wap.wbmp", "wbmp"},
    {"image/x-cmu-raster", "ras"},
    {"image/x-portable-anymap", "pnm"},
    {"image/x-portable-bitmap", "pbm"},
    {"image/x-portable-graymap", "pgm"},
    {"image/x-portable-pixmap", "ppm"},
    {"image/x-rgb", "rgb"},
    {"image/x-xbitmap", "xbm"},
    {"image/x-xpixmap", "xpm"},
    {"image/x-xwindowdump", "xwd"},
    {"model/iges", "iges igs"},
    {"model/mesh", "mesh msh silo"},
    {"model/vrml", "vrml wrl"},
    {"text/css", "css"},
    {"text/html", "htm html"},
    {"text/plain", "asc txt"},
    {"text/richtext", "rtx"},
    {"text/rtf", "rtf"},
    {"text/sgml", "sgm sgml"},
    {"text/tab-separated-values", "tsv"},
    {"text/vnd.sun.j2me.app-descriptor", "jad"},
    {"text/vnd.wap.wml", "wml"},
    {"text/vnd.wap.wmlscript", "wmls"},
    {"text/x-setext", "etx"},
    {"text/xml", "xml xsl"},
    {"video/mpeg", "mpe mpeg mpg"},
    {"video/quicktime", "mov qt"},
    {"video/vnd.mpegurl", "mxu"},
    {"video/x-flv", "flv"},
    {"video/x-ms-asf", "asf asx"},
    {"video/x-ms-wm", "wm"},
    {"video/x-ms-wmv", "wmv"},
    {"video/x-ms-wmx", "wmx"},
    {"video/x-ms-wvx", "wvx"},
    {"video/x-msvideo", "avi"},
    {"video/x-sgi-movie", "movie"},
    {"x-conference/x-cooltalk", "ice"},
};

} // namespace

// Turns each group into one entry per extension and then sorts the whole list. A new table
// therefore starts filled; code that wants only its own entries has to call Clear first.
TMIMETypes::TMIMETypes() {
  // The table is kept in ascending order of extension; "rtf" keeps
  // "application/rtf" first because the sort is stable.
  std::vector<std::unique_ptr<TMIMEType>> entries;
  for (const auto &group : BuiltInGroups) {
    std::string extensions = group.Extensions;
    size_t start = 0;
    // "ai eps ps" is cut at 2 and 6 into "ai" and "eps"; from 7 no space is found, so the rest,
    // "ps", is the last piece.
    while (start < extensions.size()) {
      size_t end = extensions.find(' ', start);
      // On the last piece end is npos, and substr cuts the resulting huge length down to what
      // remains of the string.
      entries.push_back(std::make_unique<TMIMEType>(extensions.substr(start, end - start), group.Type));
      // The last piece has to set start to the size explicitly: npos + 1 wraps to 0, and the loop
      // would start over without end.
      start = end == std::string::npos ? extensions.size() : end + 1;
    }
  }
  // Compares plain character codes, so upper case would sort before lower case; FindByExt, in
  // contrast, ignores case.
  std::stable_sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) { return a->Ext < b->Ext; });
  FEntries = std::move(entries);
}

// Makes new entries in other instead of sharing them, so later edits in one table do not reach the
// other. Pointers into other's former entries are invalid afterwards. other must be a different
// table, because it is emptied before this one is read.
void TMIMETypes::AssignTo(TMIMETypes &other) const {
  other.Clear();
  for (const auto &entry : FEntries)
    other.Add(entry->Ext, entry->MimeType);
}

// The new table begins with the built-in entries; AssignTo clears them, so the clone holds just
// this table's entries in the same order.
std::unique_ptr<TMIMETypes> TMIMETypes::Clone() const {
  auto clone = std::make_unique<TMIMETypes>();
  AssignTo(*clone);
  return clone;
}

// A linear search, because entries added after construction are not in sorted order. The result
// stays owned by the table and is valid until that entry is removed or the table is cleared.
TMIMEType *TMIMETypes::FindByExt(const std::string &ext) const {
  for (const auto &entry : FEntries)
    if (rtl::SameText(entry->Ext, ext))
      return entry.get();
  return nullptr;
}

// Appends without sorting or looking for a duplicate; CheckMIMETypeEdit is the separate test for
// that. The returned reference survives later calls, since the vector holds pointers and growing
// it does not move the entries themselves.
TMIMEType &TMIMETypes::Add(std::string ext, std::string mimeType) {
  FEntries.push_back(std::make_unique<TMIMEType>(std::move(ext), std::move(mimeType)));
  return *FEntries.back();
}

// Matches by address, not by extension, so of two "rtf" entries just the given one goes. The entry
// is destroyed here and the pointer must not be used again; nullptr or an entry of another table
// removes nothing.
void TMIMETypes::Remove(TMIMEType *entry) {
  std::erase_if(FEntries, [&](const auto &e) { return e.get() == entry; });
}

void TMIMETypes::SaveToIni(foundation::TBRMemIniStream &ini) const {
  // A nonzero version is what lets LoadFromIni accept a saved table that happens to have exactly
  // 32 entries.
  ini.WriteInteger("MIMETypes", "Version", 3);
  // LoadFromIni reads only as many pairs as this number says, so numbered keys beyond it have no
  // effect.
  ini.WriteInteger("MIMETypes", "Count", Count());
  for (int i = 0; i < Count(); ++i) {
    ini.WriteString("MIMETypes", "Ext" + std::to_string(i), FEntries[size_t(i)]->Ext);
    ini.WriteString("MIMETypes", "Type" + std::to_string(i), FEntries[size_t(i)]->MimeType);
  }
}

void TMIMETypes::LoadFromIni(foundation::TBRMemIniStream &ini) {
  TWaitMessage wait(msg::LoadingMIMETable);
  int count = ini.ReadInteger("MIMETypes", "Count", 0);
  int version = ini.ReadInteger("MIMETypes", "Version", 0);
  // Has to come before Clear, so that a refused table leaves the current entries in place. A
  // missing "Count" reads as 0 and ends here too, as does a table saved with no entries.
  if ((version == 0 && count == 32) || count <= 0)
    return;
  Clear();
  // Replaces the table in file order, without sorting. A missing key reads as empty text but still
  // makes an entry, so the table ends up with exactly count entries.
  for (int i = 0; i < count; ++i)
    Add(ini.ReadString("MIMETypes", "Ext" + std::to_string(i), ""),
        ini.ReadString("MIMETypes", "Type" + std::to_string(i), ""));
}

// Tests the form of the extension first and its uniqueness second, and returns the first refusal.
// It changes nothing: writing ext into the entry is left to the caller.
std::string CheckMIMETypeEdit(const TMIMETypes &table, const TMIMEType *entry, const std::string &ext) {
  if (ext.empty() || ext.find(' ') != std::string::npos)
    return msg::InvalidExtension;
  const TMIMEType *found = table.FindByExt(ext);
  // Finding the edited entry itself is no conflict, so an entry can keep its extension or change
  // just its case. For a new entry, not yet in the table, a match found is a refusal.
  if (found && found != entry)
    return msg::ExtensionExists;
  return {};
}

} // namespace bravel::project
