// The catalog and the resource-file writer through the C interface.
#include "runtime/server/ApiGuard.h"
#include "runtime/server/ResourceCatalog.h"
#include "runtime/server/ResourceFileWriter.h"

#include <algorithm>
#include <functional>
#include <map>

using namespace bravel::runtime;

namespace {

TResourceCatalog &CatalogOf(void *catalog) {
  if (!catalog)
    throw std::invalid_argument("No catalog");
  return *static_cast<TResourceCatalog *>(catalog);
}

std::string Number(int64_t value) { return std::to_string(value); }
std::string Flag(bool value) { return value ? "1" : "0"; }

} // namespace

extern "C" {

int brv_catalog_load(const char *path, size_t length, double loadTime, int debugRun, void **catalog) {
  return Guard([&] {
    if (!catalog)
      throw std::invalid_argument("No place for the catalog");
    *catalog = nullptr;
    auto loaded = std::make_unique<TResourceCatalog>();
    loaded->Load(std::string(Arg(path, length)), loadTime, debugRun != 0);
    *catalog = loaded.release();
    return BRV_OK;
  });
}

void brv_catalog_free(void *catalog) { delete static_cast<TResourceCatalog *>(catalog); }

int brv_catalog_document(void *catalog, int report, const char *name, size_t length, char **out, size_t *outLength) {
  return Guard([&] {
    const TResourceCatalog &c = CatalogOf(catalog);
    const TWebDocumentData *document =
        report ? c.FindReport(Arg(name, length)) : c.FindForm(Arg(name, length));
    if (!document)
      return 0;
    auto field = [](std::string_view text) {
      std::string value(text);
      std::replace_if(value.begin(), value.end(), [](char ch) { return ch == '\n' || ch == '\r' || ch == '\t'; }, ' ');
      return value;
    };
    const int cacheMode = document->BrowserCacheStyle == 2 ? 0 : document->AllowServerCaching ? 2 : 1;
    std::string text = "Name=" + field(document->Name) + "\nConnectorID=" + field(document->ConnectorID) +
                       "\nDataConnectorID=" + field(document->DataConnectorID) +
                       "\nDescriptionName=" + field(document->DescriptionName) +
                       "\nAllowServerCaching=" + Flag(document->AllowServerCaching) +
                       "\nServerCacheFreq=" + Number(document->ServerCacheFreq) +
                       "\nBrowserCacheStyle=" + Number(document->BrowserCacheStyle) +
                       "\nCacheMode=" + Number(cacheMode) + "\n";
    for (const TDocumentGroupData &group : document->Groups)
      text += "Group=" + field(group.FieldExpression) + "\t" + Number(group.SortOrder) + "\t" +
              Flag(group.ShowGroupHeaderFooter) + "\t" + Number(group.KeepTogether) + "\t" +
              field(group.SQLExpression) + "\n";
    for (const std::string &line : document->Expressions1)
      text += "Expression1=" + field(line) + "\n";
    for (const std::string &line : document->Expressions2)
      text += "Expression2=" + field(line) + "\n";
    for (const TWebParameterData &parameter : document->Parameters)
      text += "Parameter=" + Number(parameter.Category) + "\t" + field(parameter.Name) + "\t" +
              field(parameter.Value) + "\t" + field(parameter.Definition1) + "\t" + field(parameter.Definition2) +
              "\n";
    GiveText(text, out, outLength);
    return 1;
  });
}

int brv_catalog_page(void *catalog, const char *name, size_t length, char **out, size_t *outLength) {
  return Guard([&] {
    const TPageData *page = CatalogOf(catalog).FindPage(Arg(name, length));
    if (!page)
      return 0;
    auto line = [](std::string_view text) {
      std::string value(text);
      std::replace_if(value.begin(), value.end(), [](char c) { return c == '\n' || c == '\r' || c == '\t'; }, ' ');
      return value;
    };
    std::string text = "Name=" + line(page->Name) + "\nState=" + line(page->State) + "\nParams=" + line(page->Params) +
                       "\nWebDocName=" + line(page->WebDocName) + "\nTitle=" + line(page->Title) +
                       "\nDescription=" + line(page->Description) +
                       "\nContentWidth=" + std::to_string(page->ContentWidth) + "\n";
    for (const TPageSubformData &subform : page->Subforms)
      text += "Subform=" + line(subform.Form) + "\t" + line(subform.FormQualifier) + "\t" + line(subform.SubformPath) +
              "\t" + line(subform.ParameterText) + "\n";
    GiveText(text, out, outLength);
    return 1;
  });
}

int brv_catalog_describe(void *catalog, char **out, size_t *outLength) {
  return Guard([&] {
    GiveText(CatalogOf(catalog).Describe(), out, outLength);
    return BRV_OK;
  });
}

int brv_catalog_find_resource(void *catalog, const char *name, size_t length, const char **data, size_t *size,
                              char **type, size_t *typeLength) {
  return Guard([&] {
    const TResourceData *resource = CatalogOf(catalog).FindResource(Arg(name, length));
    if (!resource)
      return 0;
    if (data)
      *data = resource->Data;
    if (size)
      *size = resource->Size;
    if (type)
      GiveText(resource->Type, type, typeLength);
    return 1;
  });
}

int brv_catalog_match_page(void *catalog, const char *path, size_t length, char **out, size_t *outLength) {
  return Guard([&] {
    std::vector<std::string> segments;
    const std::string_view text = Arg(path, length);
    size_t start = 0;
    while (start <= text.size()) {
      size_t stop = text.find('/', start);
      if (stop == std::string_view::npos)
        stop = text.size();
      if (stop > start)
        segments.emplace_back(text.substr(start, stop - start));
      start = stop + 1;
    }
    std::vector<TPageParameter> parameters;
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

int brv_catalog_setting(void *catalog, const char *name, size_t length, char **out, size_t *outLength) {
  return Guard([&] {
    const TResourceCatalog &c = CatalogOf(catalog);
    const TGlobalSettings &g = c.Global();
    std::map<std::string, std::function<std::string()>, std::less<>> settings = {
        {"Background.Color", [&] { return g.Background.Color; }},
        {"Background.ImageEffectHeight", [&] { return Number(g.Background.ImageEffectHeight); }},
        {"Title", [&] { return g.Title; }},
        {"VappBrowserCharSet", [&] { return g.VappBrowserCharSet; }},
        {"VappType", [&] { return Number(static_cast<int32_t>(g.VappType)); }},
        {"VappGUID", [&] { return c.VappGUID(); }},
        {"MainFormName", [&] { return g.MainFormName; }},
        {"DefaultiPhonePage", [&] { return g.DefaultiPhonePage; }},
        {"DefaultiPadPage", [&] { return g.DefaultiPadPage; }},
        {"DefaultMobilePage", [&] { return g.DefaultMobilePage; }},
        {"UseIPhonePage", [&] { return Flag(g.UseIPhonePage); }},
        {"UseIPadPage", [&] { return Flag(g.UseIPadPage); }},
        {"UseMobilePage", [&] { return Flag(g.UseMobilePage); }},
        {"UseFormAsDefaultPage", [&] { return Flag(g.UseFormAsDefaultPage); }},
        {"UseCompression", [&] { return Flag(g.UseCompression); }},
        {"PackageResources", [&] { return Flag(g.PackageResources); }},
        {"CertificateFile", [&] { return g.CertificateFile; }},
        {"CertificateKeyFile", [&] { return g.CertificateKeyFile; }},
        {"HTTPPort", [&] { return Number(g.HTTPPort); }},
        {"HTTPSPort", [&] { return Number(g.HTTPSPort); }},
        {"WebPageAlignment", [&] { return Number(g.WebPageAlignment); }},
        {"BaseURL", [&] { return g.BaseURL; }},
        {"ThemeName", [&] { return g.ThemeName; }},
        {"ProductVersion", [&] { return g.ProductVersion; }},
        {"UseBVD", [&] { return Flag(g.UseBVD); }},
        {"LogStartupSteps", [&] { return Flag(g.LogStartupSteps); }},
        {"IE6Support", [&] { return Flag(g.IE6Support); }},
        {"DBName", [&] { return g.Connector.DBName; }},
        {"DBDriverID", [&] { return g.Connector.DBDriverID; }},
        {"DBCharSet", [&] { return g.Connector.DBCharSet; }},
        {"DBUserID", [&] { return g.Connector.DBUserID; }},
        {"MainModuleUnits",
         [&] {
           std::string lines;
           for (const std::string &unit : c.MainModuleUnits())
             lines += unit + "\n";
           return lines;
         }},
        {"DBPassword", [&] { return g.Connector.DBPassword; }},
        {"Locales",
         [&] {
           std::string lines;
           for (const std::string &locale : c.LocaleNames())
             lines += locale + "\n";
           return lines;
         }},
    };
    // The three images of the page background, by "Background." + image + "." + field.
    for (const auto &entry : {std::pair<const char *, const TBackgroundImageData *>{"CustomImage", &g.Background.CustomImage},
                               {"TextureImage", &g.Background.TextureImage},
                               {"GlareImage", &g.Background.GlareImage}}) {
      const TBackgroundImageData *data = entry.second;
      std::string prefix = std::string("Background.") + entry.first + ".";
      settings.emplace(prefix + "FileName", [data] { return data->FileName; });
      settings.emplace(prefix + "RepeatStyle", [data] { return data->RepeatStyle; });
      settings.emplace(prefix + "XPos", [data] { return data->XPos; });
      settings.emplace(prefix + "YPos", [data] { return data->YPos; });
      settings.emplace(prefix + "Transparency", [data] { return Number(data->Transparency); });
    }
    // "Theme:" + a theme's name: its value lines (name, value, name, ...).
    const std::string_view asked = Arg(name, length);
    if (asked.substr(0, 6) == "Theme:") {
      const TThemeData *theme = c.FindTheme(asked.substr(6));
      std::string lines;
      if (theme)
        for (const std::string &line : theme->Values)
          lines += line + "\n";
      GiveText(lines, out, outLength);
      return BRV_OK;
    }
    const auto found = settings.find(asked);
    if (found == settings.end())
      throw std::invalid_argument("Unknown catalog setting " + std::string(Arg(name, length)));
    GiveText(found->second(), out, outLength);
    return BRV_OK;
  });
}

int brv_resource_file_from_json(const char *json, size_t length, const char *baseFolder, size_t folderLength,
                                char **out, size_t *outLength) {
  return Guard([&] {
    GiveText(TResourceFileWriter::FromJson(Arg(json, length), std::string(Arg(baseFolder, folderLength))), out,
             outLength);
    return BRV_OK;
  });
}

} // extern "C"
