// The catalog and the resource-file writer through the C interface.
#include "runtime/server/ApiGuard.h"
#include "runtime/server/ResourceCatalog.h"
#include "runtime/server/ResourceFileWriter.h"

#include <algorithm>
#include <functional>
#include <map>

using namespace bravel::runtime;

namespace {

// Checks for null only. The cast relies on the handle coming from brv_catalog_load and not having
// been freed yet.
TResourceCatalog &CatalogOf(void *catalog) {
  if (!catalog)
    throw std::invalid_argument("No catalog");
  return *static_cast<TResourceCatalog *>(catalog);
}

// Takes a 64-bit value so that the narrower signed integers of the records all fit without a cast
// at the call.
std::string Number(int64_t value) { return std::to_string(value); }
std::string Flag(bool value) { return value ? "1" : "0"; }

} // namespace

extern "C" {

// Creates a catalog, loads the file into it and passes ownership to the caller, who ends it with
// brv_catalog_free. The caller's handle is set to null before the loading starts, so after a
// failure it holds null and not an old value.
int brv_catalog_load(const char *path, size_t length, double loadTime, int debugRun, void **catalog) {
  return Guard([&] {
    if (!catalog)
      throw std::invalid_argument("No place for the catalog");
    *catalog = nullptr;
    // Owned by the unique_ptr until Load has succeeded; if Load throws, the half-made catalog is
    // deleted and no handle gets out.
    auto loaded = std::make_unique<TResourceCatalog>();
    loaded->Load(std::string(Arg(path, length)), loadTime, debugRun != 0);
    *catalog = loaded.release();
    return BRV_OK;
  });
}

// A null handle is allowed, as delete ignores it. Freeing also unmaps the file, so data pointers
// obtained from brv_catalog_find_resource end here.
void brv_catalog_free(void *catalog) { delete static_cast<TResourceCatalog *>(catalog); }

// Writes a form or a report as "key=value" lines and returns 1, or returns 0 without touching the
// outputs when there is none of that name. A nonzero report searches reports only and zero
// searches forms only; there is no fall-back from one to the other as in FindDocument.
int brv_catalog_document(void *catalog, int report, const char *name, size_t length, char **out, size_t *outLength) {
  return Guard([&] {
    const TResourceCatalog &c = CatalogOf(catalog);
    const TWebDocumentData *document =
        report ? c.FindReport(Arg(name, length)) : c.FindForm(Arg(name, length));
    if (!document)
      return 0;
    // Line breaks and tabs divide the lines and columns of the output, so inside a value each of
    // them becomes one blank; otherwise a value could pass for an extra line or column.
    auto field = [](std::string_view text) {
      std::string value(text);
      std::replace_if(value.begin(), value.end(), [](char ch) { return ch == '\n' || ch == '\r' || ch == '\t'; }, ' ');
      return value;
    };
    // Sums up the two cache settings in one number, with the browser style tested first. Style 2
    // gives 0 even when server caching is allowed; with other styles, allowed server caching gives
    // 2 and the rest 1.
    const int cacheMode = document->BrowserCacheStyle == 2 ? 0 : document->AllowServerCaching ? 2 : 1;
    std::string text = "Name=" + field(document->Name) + "\nConnectorID=" + field(document->ConnectorID) +
                       "\nDataConnectorID=" + field(document->DataConnectorID) +
                       "\nDescriptionName=" + field(document->DescriptionName) +
                       "\nAllowServerCaching=" + Flag(document->AllowServerCaching) +
                       "\nServerCacheFreq=" + Number(document->ServerCacheFreq) +
                       "\nBrowserCacheStyle=" + Number(document->BrowserCacheStyle) +
                       "\nCacheMode=" + Number(cacheMode) + "\n";
    // Group, expression and parameter lines repeat their key once per item and keep the record's
    // order, so a reader has to collect them instead of keeping one value per key. A Group line
    // has five columns divided by tabs: field expression, sort order, header and footer flag,
    // keep-together number, SQL expression.
    for (const TDocumentGroupData &group : document->Groups)
      text += "Group=" + field(group.FieldExpression) + "\t" + Number(group.SortOrder) + "\t" +
              Flag(group.ShowGroupHeaderFooter) + "\t" + Number(group.KeepTogether) + "\t" +
              field(group.SQLExpression) + "\n";
    for (const std::string &line : document->Expressions1)
      text += "Expression1=" + field(line) + "\n";
    for (const std::string &line : document->Expressions2)
      text += "Expression2=" + field(line) + "\n";
    // The category number stands ahead of the name, so the "=" after Parameter is followed by a
    // number, and the name is the second column.
    for (const TWebParameterData &parameter : document->Parameters)
      text += "Parameter=" + Number(parameter.Category) + "\t" + field(parameter.Name) + "\t" +
              field(parameter.Value) + "\t" + field(parameter.Definition1) + "\t" + field(parameter.Definition2) +
              "\n";
    GiveText(text, out, outLength);
    return 1;
  });
}

// Gives a page as "key=value" lines, followed by one line per subform. Returns 1 when the page
// exists; otherwise 0, with the outputs left alone.
int brv_catalog_page(void *catalog, const char *name, size_t length, char **out, size_t *outLength) {
  return Guard([&] {
    const TPageData *page = CatalogOf(catalog).FindPage(Arg(name, length));
    if (!page)
      return 0;
    // Same cleaning as for documents: the characters that divide lines and columns turn into
    // blanks within a value.
    auto line = [](std::string_view text) {
      std::string value(text);
      std::replace_if(value.begin(), value.end(), [](char c) { return c == '\n' || c == '\r' || c == '\t'; }, ' ');
      return value;
    };
    std::string text = "Name=" + line(page->Name) + "\nState=" + line(page->State) + "\nParams=" + line(page->Params) +
                       "\nWebDocName=" + line(page->WebDocName) + "\nTitle=" + line(page->Title) +
                       "\nDescription=" + line(page->Description) +
                       "\nContentWidth=" + std::to_string(page->ContentWidth) + "\n";
    // The subforms were already parsed out of State during Load; State itself goes out undecoded
    // above. The form comes first here and its qualifier second, the reverse of their order in the
    // state text: "A:Sub!P!x=1" gives the columns Sub, A, P, x=1.
    for (const TPageSubformData &subform : page->Subforms)
      text += "Subform=" + line(subform.Form) + "\t" + line(subform.FormQualifier) + "\t" + line(subform.SubformPath) +
              "\t" + line(subform.ParameterText) + "\n";
    GiveText(text, out, outLength);
    return 1;
  });
}

// Returns 1 and stores the module's kind, or returns 0 and leaves kind as it was. The return value
// is what tells a missing module from one whose kind is 0.
int brv_catalog_module_kind(void *catalog, const char *name, size_t length, int32_t *kind) {
  return Guard([&] {
    const TModuleData *module = CatalogOf(catalog).FindModule(Arg(name, length));
    if (!module)
      return 0;
    // A null kind is accepted, so the call can serve as a plain test of whether the module exists.
    if (kind)
      *kind = module->Kind;
    return 1;
  });
}

// Lists the modules that Load kept for its debugRun choice, each as an M line followed by a C line
// per constant. A C line belongs to the nearest M line above it, so the order of the lines carries
// meaning. With no modules the text is empty and the call still succeeds.
int brv_catalog_browser_constants(void *catalog, char **out, size_t *outLength) {
  return Guard([&] {
    auto field = [](std::string_view text) {
      std::string value(text);
      std::replace_if(value.begin(), value.end(), [](char c) { return c == '\n' || c == '\r' || c == '\t'; }, ' ');
      return value;
    };
    std::string text;
    for (const TBrowserConstsModuleInfo &module : CatalogOf(catalog).BrowserConstants()) {
      text += "M\t" + field(module.ModuleName) + "\t" + std::to_string(module.DeclarationOffset) + "\t" +
              std::to_string(module.DeclarationLength) + "\n";
      // Names are paired by position. When VariableNames is the shorter list, the remaining
      // constants get an empty last column, so the column count stays the same.
      for (size_t i = 0; i < module.ConstantNames.size(); ++i)
        text += "C\t" + field(module.ConstantNames[i]) + "\t" +
                (i < module.VariableNames.size() ? field(module.VariableNames[i]) : std::string()) + "\n";
    }
    GiveText(text, out, outLength);
    return BRV_OK;
  });
}

// Gives a table's names and fields as lines, returning 1, or 0 when no table matches. Queries are
// not searched. The plain name goes through ResourceKey, which turns backslashes into slashes and
// drops one leading slash, while an SQL name is looked up as given; both ignore ASCII case.
int brv_catalog_table(void *catalog, int bySQLName, const char *name, size_t length, char **out, size_t *outLength) {
  return Guard([&] {
    const TResourceCatalog &c = CatalogOf(catalog);
    const TTableData *table = bySQLName ? c.FindTableBySQLName(Arg(name, length)) : c.FindTable(Arg(name, length));
    if (!table)
      return 0;
    auto line = [](std::string_view text) {
      std::string value(text);
      std::replace_if(value.begin(), value.end(), [](char c) { return c == '\n' || c == '\r' || c == '\t'; }, ' ');
      return value;
    };
    std::string text = "Name=" + line(table->Name) + "\nSQLName=" + line(table->SQLName) + "\n";
    // The line is absent, not empty, when the table has no connector of its own, so a reader must
    // allow for either shape.
    if (!table->ConnectorID.empty())
      text += "ConnectorID=" + line(table->ConnectorID) + "\n";
    // Nine columns in a fixed order: name, SQL name, key flag, stored flag, blob folder, data
    // type, browser cache style, server caching flag and server cache frequency. A reader goes by
    // position, so a new column belongs at the end.
    for (const TDBFieldInfo &field : table->Fields)
      text += "Field=" + line(field.Name) + "\t" + line(field.SQLName) + "\t" + (field.IsKeyField ? "1" : "0") + "\t" +
              (field.StoredInDatabase ? "1" : "0") + "\t" + line(field.BlobFolder) + "\t" +
              std::to_string(field.DataType) + "\t" + std::to_string(field.BrowserCacheStyle) + "\t" +
              (field.AllowServerCaching ? "1" : "0") + "\t" + std::to_string(field.ServerCacheFreq) + "\n";
    GiveText(text, out, outLength);
    return 1;
  });
}

// Hands out the text of Describe, in which a database password shows only as being set.
int brv_catalog_describe(void *catalog, char **out, size_t *outLength) {
  return Guard([&] {
    GiveText(CatalogOf(catalog).Describe(), out, outLength);
    return BRV_OK;
  });
}

// Finds a resource and gives its bytes without copying them: data points into the mapped file and
// stays valid until the catalog is freed. The caller must not free or write through it, and has to
// take the length from size, as nothing ends the bytes with a zero.
int brv_catalog_find_resource(void *catalog, const char *name, size_t length, const char **data, size_t *size,
                              char **type, size_t *typeLength) {
  return Guard([&] {
    const TResourceData *resource = CatalogOf(catalog).FindResource(Arg(name, length));
    if (!resource)
      return 0;
    // The three outputs are optional and independent, so a caller can ask for the size alone or
    // only test for existence. On a miss none of them is written.
    if (data)
      *data = resource->Data;
    if (size)
      *size = resource->Size;
    if (type)
      GiveText(resource->Type, type, typeLength);
    return 1;
  });
}

// Finds the page for a request path. The result's first line is the page name, and the parameters
// follow as "name=value" lines in the order of the pattern. Returns 0 when no page matches.
int brv_catalog_match_page(void *catalog, const char *path, size_t length, char **out, size_t *outLength) {
  return Guard([&] {
    std::vector<std::string> segments;
    const std::string_view text = Arg(path, length);
    size_t start = 0;
    // Drops empty pieces just as the patterns' own splitting does; the two have to agree, because
    // MatchURL compares the number of segments. "/shop//item/5/" gives shop, item, 5. No percent
    // decoding happens here, so escapes in the path are compared and returned as they came.
    while (start <= text.size()) {
      size_t stop = text.find('/', start);
      if (stop == std::string_view::npos)
        stop = text.size();
      if (stop > start)
        segments.emplace_back(text.substr(start, stop - start));
      start = stop + 1;
    }
    std::vector<TPageParameter> parameters;
    // MatchPage appends, so the list starts out empty to hold this request's parameters alone.
    const TPageData *page = CatalogOf(catalog).MatchPage(segments, parameters);
    if (!page)
      return 0;
    std::string result = page->Name + "\n";
    for (const TPageParameter &parameter : parameters)
      result += parameter.Name + "=" + parameter.Value + "\n";
    GiveText(result, out, outLength);
    return 1;
  });
}

// Looks up one value by name and gives it as text: flags as "0" or "1", numbers in decimal, lists
// with a line break after each item. Names with a prefix such as "Theme:" carry an argument and
// are handled ahead of the table. Their misses give an empty text, whereas an unknown plain name
// is an error.
int brv_catalog_setting(void *catalog, const char *name, size_t length, char **out, size_t *outLength) {
  return Guard([&] {
    const TResourceCatalog &c = CatalogOf(catalog);
    using TGetter = std::function<std::string(const TResourceCatalog &c, const TGlobalSettings &g)>;
    // Built once: the framework asks for settings on every request.
    static const std::map<std::string, TGetter, std::less<>> settings = [] {
      // The getters receive catalog and settings as arguments and hold on to neither, so this one
      // table serves every catalog handle, including those loaded later. The language makes the
      // first initialization of a local static safe among threads, and afterwards the table is
      // only read.
      std::map<std::string, TGetter, std::less<>> table = {
          {"Background.Color", []([[maybe_unused]] const TResourceCatalog &c, [[maybe_unused]] const TGlobalSettings &g) { return g.Background.Color; }},
          {"Background.ImageEffectHeight", []([[maybe_unused]] const TResourceCatalog &c, [[maybe_unused]] const TGlobalSettings &g) { return Number(g.Background.ImageEffectHeight); }},
          {"Title", []([[maybe_unused]] const TResourceCatalog &c, [[maybe_unused]] const TGlobalSettings &g) { return g.Title; }},
          {"VappBrowserCharSet", []([[maybe_unused]] const TResourceCatalog &c, [[maybe_unused]] const TGlobalSettings &g) { return g.VappBrowserCharSet; }},
          {"VappType", []([[maybe_unused]] const TResourceCatalog &c, [[maybe_unused]] const TGlobalSettings &g) { return Number(static_cast<int32_t>(g.VappType)); }},
          {"VappGUID", []([[maybe_unused]] const TResourceCatalog &c, [[maybe_unused]] const TGlobalSettings &g) { return c.VappGUID(); }},
          {"MainFormName", []([[maybe_unused]] const TResourceCatalog &c, [[maybe_unused]] const TGlobalSettings &g) { return g.MainFormName; }},
          {"DefaultiPhonePage", []([[maybe_unused]] const TResourceCatalog &c, [[maybe_unused]] const TGlobalSettings &g) { return g.DefaultiPhonePage; }},
          {"DefaultiPadPage", []([[maybe_unused]] const TResourceCatalog &c, [[maybe_unused]] const TGlobalSettings &g) { return g.DefaultiPadPage; }},
          {"DefaultMobilePage", []([[maybe_unused]] const TResourceCatalog &c, [[maybe_unused]] const TGlobalSettings &g) { return g.DefaultMobilePage; }},
          {"UseIPhonePage", []([[maybe_unused]] const TResourceCatalog &c, [[maybe_unused]] const TGlobalSettings &g) { return Flag(g.UseIPhonePage); }},
          {"UseIPadPage", []([[maybe_unused]] const TResourceCatalog &c, [[maybe_unused]] const TGlobalSettings &g) { return Flag(g.UseIPadPage); }},
          {"UseMobilePage", []([[maybe_unused]] const TResourceCatalog &c, [[maybe_unused]] const TGlobalSettings &g) { return Flag(g.UseMobilePage); }},
          {"UseFormAsDefaultPage", []([[maybe_unused]] const TResourceCatalog &c, [[maybe_unused]] const TGlobalSettings &g) { return Flag(g.UseFormAsDefaultPage); }},
          {"UseCompression", []([[maybe_unused]] const TResourceCatalog &c, [[maybe_unused]] const TGlobalSettings &g) { return Flag(g.UseCompression); }},
          {"PackageResources", []([[maybe_unused]] const TResourceCatalog &c, [[maybe_unused]] const TGlobalSettings &g) { return Flag(g.PackageResources); }},
          {"CertificateFile", []([[maybe_unused]] const TResourceCatalog &c, [[maybe_unused]] const TGlobalSettings &g) { return g.CertificateFile; }},
          {"CertificateKeyFile", []([[maybe_unused]] const TResourceCatalog &c, [[maybe_unused]] const TGlobalSettings &g) { return g.CertificateKeyFile; }},
          {"HTTPPort", []([[maybe_unused]] const TResourceCatalog &c, [[maybe_unused]] const TGlobalSettings &g) { return Number(g.HTTPPort); }},
          {"HTTPSPort", []([[maybe_unused]] const TResourceCatalog &c, [[maybe_unused]] const TGlobalSettings &g) { return Number(g.HTTPSPort); }},
          {"WebPageAlignment", []([[maybe_unused]] const TResourceCatalog &c, [[maybe_unused]] const TGlobalSettings &g) { return Number(g.WebPageAlignment); }},
          {"BaseURL", []([[maybe_unused]] const TResourceCatalog &c, [[maybe_unused]] const TGlobalSettings &g) { return g.BaseURL; }},
          {"ThemeName", []([[maybe_unused]] const TResourceCatalog &c, [[maybe_unused]] const TGlobalSettings &g) { return g.ThemeName; }},
          {"ProductVersion", []([[maybe_unused]] const TResourceCatalog &c, [[maybe_unused]] const TGlobalSettings &g) { return g.ProductVersion; }},
          {"UseBVD", []([[maybe_unused]] const TResourceCatalog &c, [[maybe_unused]] const TGlobalSettings &g) { return Flag(g.UseBVD); }},
          {"LogStartupSteps", []([[maybe_unused]] const TResourceCatalog &c, [[maybe_unused]] const TGlobalSettings &g) { return Flag(g.LogStartupSteps); }},
          {"IE6Support", []([[maybe_unused]] const TResourceCatalog &c, [[maybe_unused]] const TGlobalSettings &g) { return Flag(g.IE6Support); }},
          {"DBName", []([[maybe_unused]] const TResourceCatalog &c, [[maybe_unused]] const TGlobalSettings &g) { return g.Connector.DBName; }},
          {"DBDriverID", []([[maybe_unused]] const TResourceCatalog &c, [[maybe_unused]] const TGlobalSettings &g) { return g.Connector.DBDriverID; }},
          {"DBCharSet", []([[maybe_unused]] const TResourceCatalog &c, [[maybe_unused]] const TGlobalSettings &g) { return g.Connector.DBCharSet; }},
          {"DBUserID", []([[maybe_unused]] const TResourceCatalog &c, [[maybe_unused]] const TGlobalSettings &g) { return g.Connector.DBUserID; }},
          {"MainModuleUnits",
         []([[maybe_unused]] const TResourceCatalog &c, [[maybe_unused]] const TGlobalSettings &g) {
           // A line break follows each unit, the last one included, so an empty list gives an
           // empty text and the number of breaks equals the number of units.
           std::string lines;
           for (const std::string &unit : c.MainModuleUnits())
             lines += unit + "\n";
           return lines;
         }},
          {"IncludeVersionInfo", []([[maybe_unused]] const TResourceCatalog &c, [[maybe_unused]] const TGlobalSettings &g) { return Flag(g.IncludeVersionInfo); }},
          {"VersionMajor", []([[maybe_unused]] const TResourceCatalog &c, [[maybe_unused]] const TGlobalSettings &g) { return Number(g.VersionMajor); }},
          {"VersionMinor", []([[maybe_unused]] const TResourceCatalog &c, [[maybe_unused]] const TGlobalSettings &g) { return Number(g.VersionMinor); }},
          {"VersionRelease", []([[maybe_unused]] const TResourceCatalog &c, [[maybe_unused]] const TGlobalSettings &g) { return Number(g.VersionRelease); }},
          {"VersionBuild", []([[maybe_unused]] const TResourceCatalog &c, [[maybe_unused]] const TGlobalSettings &g) { return Number(g.VersionBuild); }},
          {"HTMLHeaders",
         []([[maybe_unused]] const TResourceCatalog &c, [[maybe_unused]] const TGlobalSettings &g) {
           // Load has already removed repeated header lines, so they go out here in their first
           // order of appearance.
           std::string lines;
           for (const std::string &line : c.HTMLHeaders())
             lines += line + "\n";
           return lines;
         }},
          // The browser modules a page includes, in catalog order: those
          // with a script of their own (a unit of static load mode, the
          // application unit among them, is written into the main script).
          {"BrowserModules",
         []([[maybe_unused]] const TResourceCatalog &c, [[maybe_unused]] const TGlobalSettings &g) {
           std::string lines;
           // The script is searched through FindResource, so the case of the module's name need
           // not agree with that of the resource.
           for (const TModuleData &module : c.Modules())
             if (module.Include && c.FindResource(module.Name + ".js"))
               lines += module.Name + "\n";
           return lines;
         }},
          {"DefaultPage",
         []([[maybe_unused]] const TResourceCatalog &c, [[maybe_unused]] const TGlobalSettings &g) {
           // Empty when the application starts with a form, and also when no page has the main
           // form's name.
           const TPageData *page = c.GetDefaultPage();
           return page ? page->Name : std::string();
         }},
          {"DBPassword", []([[maybe_unused]] const TResourceCatalog &c, [[maybe_unused]] const TGlobalSettings &g) { return g.Connector.DBPassword; }},
          {"DBConnectionString", []([[maybe_unused]] const TResourceCatalog &c, [[maybe_unused]] const TGlobalSettings &g) { return g.Connector.DBConnectionString; }},
          {"DBNeedToSetDir", []([[maybe_unused]] const TResourceCatalog &c, [[maybe_unused]] const TGlobalSettings &g) { return Flag(g.Connector.DBNeedToSetDir); }},
          {"DBIdentifierLeftQuote", []([[maybe_unused]] const TResourceCatalog &c, [[maybe_unused]] const TGlobalSettings &g) { return g.Connector.DBIdentifierLeftQuote; }},
          {"DBIdentifierRightQuote", []([[maybe_unused]] const TResourceCatalog &c, [[maybe_unused]] const TGlobalSettings &g) { return g.Connector.DBIdentifierRightQuote; }},
          {"DBParameterLeftQuote", []([[maybe_unused]] const TResourceCatalog &c, [[maybe_unused]] const TGlobalSettings &g) { return g.Connector.DBParameterLeftQuote; }},
          {"DBParameterRightQuote", []([[maybe_unused]] const TResourceCatalog &c, [[maybe_unused]] const TGlobalSettings &g) { return g.Connector.DBParameterRightQuote; }},
          {"Locales",
         []([[maybe_unused]] const TResourceCatalog &c, [[maybe_unused]] const TGlobalSettings &g) {
           std::string lines;
           for (const std::string &locale : c.LocaleNames())
             lines += locale + "\n";
           return lines;
         }},
      };
      // The three images of the page background, by "Background." + image + "." + field.
      for (const auto &entry : {std::pair<const char *, TBackgroundImageData TBackgroundData::*>{
                                     "CustomImage", &TBackgroundData::CustomImage},
                                   {"TextureImage", &TBackgroundData::TextureImage},
                                   {"GlareImage", &TBackgroundData::GlareImage}}) {
        // Copied out of the loop's entry, because the getters keep it by value long after the loop
        // is over.
        const auto member = entry.second;
        // With "GlareImage" the prefix becomes "Background.GlareImage.", and the five entries
        // below complete it to names such as "Background.GlareImage.XPos".
        std::string prefix = std::string("Background.") + entry.first + ".";
        // Picks the image from whichever settings are passed in, through the pointer to member.
        // The explicit reference return type avoids copying the whole image record just to read
        // one field.
        auto data = [member](const TGlobalSettings &g) -> const TBackgroundImageData & { return g.Background.*member; };
        table.emplace(prefix + "FileName", [data](const TResourceCatalog &, const TGlobalSettings &g) { return data(g).FileName; });
        table.emplace(prefix + "RepeatStyle", [data](const TResourceCatalog &, const TGlobalSettings &g) { return data(g).RepeatStyle; });
        table.emplace(prefix + "XPos", [data](const TResourceCatalog &, const TGlobalSettings &g) { return data(g).XPos; });
        table.emplace(prefix + "YPos", [data](const TResourceCatalog &, const TGlobalSettings &g) { return data(g).YPos; });
        table.emplace(prefix + "Transparency",
                      [data](const TResourceCatalog &, const TGlobalSettings &g) { return Number(data(g).Transparency); });
      }
      return table;
    }();
    // "Theme:" + a theme's name: its value lines (name, value, name, ...).
    const std::string_view asked = Arg(name, length);
    // substr(0, 6) of a shorter text gives just that text, so short names fail the comparison
    // without an exception. The number must equal the prefix's length here and in the cut below.
    // The prefix itself is case-sensitive, while the theme name after it is not.
    if (asked.substr(0, 6) == "Theme:") {
      const TThemeData *theme = c.FindTheme(asked.substr(6));
      std::string lines;
      if (theme)
        for (const std::string &line : theme->Values)
          lines += line + "\n";
      GiveText(lines, out, outLength);
      return BRV_OK;
    }
    // "PageSEO:" + a page's name: its four robots flags as "0"/"1" characters
    // (index, follow, archive, odp), empty when there is no such page.
    if (asked.substr(0, 8) == "PageSEO:") {
      // Flags of true, true, false, false give "1100". An existing page gives one character per
      // flag, so an empty text can be told from a page with all flags off.
      const TPageData *page = c.FindPage(asked.substr(8));
      std::string flags;
      if (page)
        for (bool flag : page->SEOOptions)
          flags += flag ? '1' : '0';
      GiveText(flags, out, outLength);
      return BRV_OK;
    }
    // "MIMEType:" + a file extension (with or without its "."): the catalog's
    // MIME type of it, empty when it has none.
    if (asked.substr(0, 9) == "MIMEType:") {
      // The part after the prefix is looked up with ASCII case ignored, so "MIMEType:PNG" and
      // "MIMEType:png" give the same answer.
      GiveText(c.GetMIMEType(asked.substr(9)), out, outLength);
      return BRV_OK;
    }
    // The map's transparent comparison allows a search by string_view without building a string.
    // It is exact, so "title" does not find "Title".
    const auto found = settings.find(asked);
    // An error instead of an empty text keeps a misspelled name apart from a setting that is
    // merely empty.
    if (found == settings.end())
      throw std::invalid_argument("Unknown catalog setting " + std::string(Arg(name, length)));
    GiveText(found->second(c, c.Global()), out, outLength);
    return BRV_OK;
  });
}

// Needs no catalog handle: it passes the JSON text and the base folder to the resource-file writer
// and gives back the result in the same way as the texts above.
int brv_resource_file_from_json(const char *json, size_t length, const char *baseFolder, size_t folderLength,
                                char **out, size_t *outLength) {
  return Guard([&] {
    GiveText(ResourceFileFromJson(Arg(json, length), std::string(Arg(baseFolder, folderLength))), out,
             outLength);
    return BRV_OK;
  });
}

} // extern "C"
