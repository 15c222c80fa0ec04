// The target and catalog of a build of an open stored project.
#include "project/compilation/ProjectBuildTarget.h"

#include <algorithm>
#include <filesystem>

#include "compiler/build/BuildTasks.h"
#include "compiler/build/Messages.h"
#include "compiler/codegen/CatalogGenerator.h"
#include "compiler/codegen/DesignTree.h"
#include "compiler/codegen/JsUnitCache.h"
#include "compiler/model/ProgrammeProject.h"
#include "compiler/model/SemanticMap.h"
#include "database/DataTypeManager.h"
#include "database/Database.h"
#include "database/Definitions.h"
#include "database/FBDataSet.h"
#include "database/StorageRecord.h"
#include "foundation/BRClasses.h"
#include "foundation/Folders.h"
#include "foundation/ServiceRegistry.h"
#include "foundation/WebParameterList.h"
#include "foundation/XMLIniFile.h"
#include "foundation/XmlParser.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "project/ItemKinds.h"
#include "project/Packages.h"
#include "project/PageStates.h"
#include "project/Project.h"
#include "project/ProjectItem.h"
#include "project/ProjectItemData.h"
#include "project/ProjectOptions.h"
#include "project/ProjectTheme.h"
#include "project/ServiceConnectors.h"
#include "project/Vapp.h"
#include "project/compilation/ProjectProgrammes.h"
#include "runtime/catalog/BackgroundPlacement.h"
#include "runtime/catalog/CatalogCodec.h"
#include "runtime/catalog/CatalogRecords.h"

namespace bravel::compiler::build {

namespace fs = std::filesystem;

namespace {
// The connector a table or query belongs to in the catalog: its service
// connector, else what its record's description names.
std::string ConnectorOf(project::TBRProjectItem &item) {
  if (!item.Data)
    return {};
  std::string connector = item.Data->GetServiceConnectorID();
  return connector.empty() ? item.Data->GetDescription() : connector;
}
} // namespace

namespace {
// Every row of a table as texts, one per catalog field in field order (NULL
// as empty). Only the Firebird driver's data sets are read here; a table of
// another source carries no rows.
std::vector<std::vector<std::string>> TableRows(database::TDatabase &database, const std::string &table,
                                                const std::vector<runtime::TDBFieldInfo> &fields) {
  std::vector<std::vector<std::string>> rows;
  std::unique_ptr<database::TDataSet> opened = database.OpenDataSet({}, table, 0, 0, {}, false, nullptr);
  auto *cursor = dynamic_cast<database::TFBDataSet *>(opened.get());
  if (!cursor) {
    database.CloseDataSet(opened);
    return rows;
  }
  std::vector<int> columns;
  for (const runtime::TDBFieldInfo &field : fields)
    columns.push_back(cursor->FieldIndex(field.SQLName));
  while (cursor->Next()) {
    std::vector<std::string> row;
    for (int column : columns)
      row.push_back(column < 0 || cursor->IsNull(column) ? std::string() : cursor->AsString(column));
    rows.push_back(std::move(row));
  }
  database.CloseDataSet(opened);
  return rows;
}
} // namespace

void CatalogThemeColors(const project::TDesignTheme &theme, codegen::TCatalogInput &catalog) {
  // "Color" and the colour's index, with a shade after a ".".
  const auto isColorKey = [](const std::string &key) {
    if (key.size() < 6 || !rtl::SameText(key.substr(0, 5), "Color"))
      return false;
    size_t at = 5, digits = 0;
    while (at < key.size() && key[at] >= '0' && key[at] <= '9')
      ++at, ++digits;
    if (digits && at < key.size() && key[at] == '.') {
      const size_t shade = ++at;
      while (at < key.size() && key[at] >= '0' && key[at] <= '9')
        ++at;
      if (at == shade)
        return false;
    }
    return digits > 0 && at == key.size();
  };
  const auto colorsOf = [](const project::TDesignTheme &from) -> const project::TSubTheme * {
    for (const project::TSubTheme &part : from.SubThemes)
      if (rtl::SameText(part.SectionName, "Colors"))
        return &part;
    return nullptr;
  };
  const project::TSubTheme *colors = colorsOf(theme);
  const auto holdsColors = [&](const project::TSubTheme *part) {
    return part && std::any_of(part->Settings.begin(), part->Settings.end(),
                               [&](const auto &setting) { return isColorKey(setting.first); });
  };
  if (!holdsColors(colors)) {
    std::string name = theme.SourceName;
    if (colors)
      for (const auto &[key, value] : colors->Settings)
        if (rtl::SameText(key, "ThemeName") && !value.empty())
          name = value;
    const project::TThemeManager &themes = project::ThemeManager();
    const project::TDesignTheme *installed =
        themes.FindInstalledTheme ? themes.FindInstalledTheme(name.empty() ? std::string("Default") : name) : nullptr;
    colors = installed ? colorsOf(*installed) : nullptr;
  }
  if (!holdsColors(colors))
    return;
  for (const auto &[key, value] : colors->Settings)
    if (isColorKey(key)) {
      catalog.ThemeValues.push_back("Colors." + key);
      catalog.ThemeValues.push_back(value);
    }
  catalog.HasTheme = true;
}

void CatalogBackground(const project::TBackground &background, const std::string &projectFolder,
                       const std::string &texturesFolder, const std::string &glaresFolder,
                       codegen::TCatalogInput &catalog) {
  runtime::TBackgroundData &target = catalog.Background;
  // A background colour the user gave the application; else the theme's.
  if (background.Color() != project::TBackground().Color())
    target.Color = std::to_string(background.Color());
  if (background.ImageEffectHeight() != 0)
    target.ImageEffectHeight = int32_t(background.ImageEffectHeight());
  std::error_code error;
  // The developer's picture: a file of the project's folder, served under
  // its name relative to that folder; a picture elsewhere would hand any
  // file a project names to every client, and is left out.
  if (!background.CustomImage().empty()) {
    const fs::path folder = fs::weakly_canonical(fs::path(projectFolder), error);
    std::string stored = background.CustomImage();
    std::replace(stored.begin(), stored.end(), '\\', '/');
    fs::path file(stored);
    if (file.is_relative())
      file = fs::path(projectFolder) / file;
    file = fs::weakly_canonical(file, error);
    const fs::path relative = file.lexically_relative(folder);
    if (!error && !relative.empty() && *relative.begin() != ".." && fs::is_regular_file(file, error)) {
      target.CustomImage.FileName = relative.generic_string();
      catalog.BackgroundFiles.emplace_back(target.CustomImage.FileName, file.string());
    } else {
      catalog.BackgroundNotices.push_back(messages::BackgroundPictureLeftOut + background.CustomImage() + "\"");
    }
    if (!background.RepeatStyle().empty())
      target.CustomImage.RepeatStyle = background.RepeatStyle();
    if (!background.XPosition().empty())
      target.CustomImage.XPos = background.XPosition();
    if (!background.YPosition().empty())
      target.CustomImage.YPos = background.YPosition();
  }
  // A texture or glare is a picture of the system's folder by its name;
  // its placement is coded in the name. The run time serves it from the
  // resources as NAME.png under the folder's word.
  auto picture = [&](const std::string &name, const std::string &folder, const char *word, bool glare,
                     int64_t transparency, runtime::TBackgroundImageData &image) {
    if (name.empty())
      return;
    const fs::path file = fs::path(folder) / (name + ".png");
    if (name.find_first_of("/\\") != std::string::npos || name == "." || name == ".." ||
        !fs::is_regular_file(file, error)) {
      catalog.BackgroundNotices.push_back(messages::BackgroundPictureLeftOut + name + "\"");
      return;
    }
    const runtime::TPicturePlacement placed = runtime::PlacementOfPictureName(name, glare);
    image.FileName = std::string(word) + "/" + name;
    image.RepeatStyle = placed.RepeatStyle;
    image.XPos = placed.XPos;
    image.YPos = placed.YPos;
    image.Transparency = int32_t(std::clamp<int64_t>(transparency, 0, 100));
    catalog.BackgroundFiles.emplace_back(image.FileName + ".png", file.string());
  };
  picture(background.TextureImage(), texturesFolder, "Textures", false, background.TextureTransparency(),
          target.TextureImage);
  picture(background.GlareImage(), glaresFolder, "Glares", true, background.GlareTransparency(), target.GlareImage);
}

void CatalogBackgroundEffect(project::TVapp &vapp, codegen::TCatalogInput &catalog) {
  const std::string name = vapp.GetEffectImageName();
  if (name.empty() || !vapp.RenderEffectBand(BackgroundEffectWidth))
    return;
  const std::string &png = vapp.Effect()->ExportPng();
  if (!png.empty())
    catalog.BackgroundPictures.emplace_back(name, png);
}

// A document's template with the parts of the project's widgets placed on
// it (the server's copy of a placed widget finds its parts there); a
// design that cannot be read stays as it is.
static std::string WithWidgetParts(project::TBRProject &project, std::string text) {
  const project::TBRItemList &widgets = project.ItemList(project::ItemListIndex(project::ikWidget));
  auto design = [&](std::string_view className) {
    for (int i = 0; i < widgets.Count(); ++i)
      if (project::TBRProjectItem *widget = widgets.GetItem(i); rtl::SameText(widget->GetName(), className)) {
        foundation::TBRMemoryStream stream;
        widget->SaveSourceToStream(&stream, int(database::sdProperties));
        return std::string(stream.Bytes());
      }
    return std::string();
  };
  try {
    return widgets.Count() ? codegen::TemplateWithWidgetParts(text, design) : text;
  } catch (const std::exception &) {
    return text;
  }
}

std::shared_ptr<codegen::TCatalogInput> ProjectCatalogInput(project::TBRProject &project) {
  auto catalog = std::make_shared<codegen::TCatalogInput>();
  catalog->ProjectName = project.GetName();
  catalog->Title = project.GetName();
  catalog->VappType = runtime::VappTypeOf(project.VappType);
  const project::TProjectOptions &options = project;
  auto text = [](const auto &value) {
    using T = std::decay_t<decltype(value)>;
    if constexpr (std::is_same_v<T, bool>)
      return std::string(value ? "1" : "0");
    else if constexpr (std::is_same_v<T, int32_t>)
      return std::to_string(value);
    else if constexpr (std::is_same_v<T, std::string>)
      return value;
    else
      return std::string();
  };
#define BRAVEL_CATALOG_OPTION(key, section, kind, field, def) catalog->Options[key] = text(options.field);
  BRAVEL_PROJECT_OPTIONS(BRAVEL_CATALOG_OPTION)
#undef BRAVEL_CATALOG_OPTION
  catalog->Options["PluginUsesSubdomain"] = options.GetPluginUsesSubdomain() ? "1" : "0";
  // The project's own locales: each becomes a resource and a locale script.
  catalog->LocalesFolder = project.Files().LanguagesFolder(true) + "/Locales";
  if (project::TVapp *vapp = project.GetVapp()) {
    catalog->Title = vapp->Title().empty() ? project.GetName() : vapp->Title();
    catalog->RootDirectory = vapp->RootDirectory();
    catalog->BaseURL = vapp->BaseURL();
    if (const project::TBackground *background = vapp->Background())
      CatalogBackground(*background, project.Files().ProjectFolder(), foundation::TexturesFolder(),
                        foundation::GlaresFolder(), *catalog);
    CatalogBackgroundEffect(*vapp, *catalog);
  }
  // The application database: its file beside the program, and the
  // address it is reached at (never its password).
  if (database::TDatabase *database = project.UsesAppDatabase() ? project.AppDatabase() : nullptr) {
    catalog->HasDatabase = catalog->HasDatabaseAddress = true;
    const database::TDBAddress &address = database->Address();
    runtime::TConnectorSettings &settings = catalog->Address;
    settings.DBDriverID = address.DriverID;
    settings.DBUserID = address.UserID;
    settings.DBConnectionString = address.GenericConnectionString;
    settings.DBNeedToSetDir = address.NeedsDirectory();
    const std::string quotes = database->GetIdentifierQuotes();
    settings.DBIdentifierLeftQuote = settings.DBIdentifierRightQuote = quotes.empty() ? "\"" : quotes.substr(0, 1);
    settings.DBParameterLeftQuote = address.GetParameterOpenQuote();
    settings.DBParameterRightQuote = address.GetParameterCloseQuote();
  }
  for (int i = 0; i < project.MimeTypes.Count(); ++i)
    catalog->MIMETypes.push_back({project.MimeTypes.Item(i).MimeType, project.MimeTypes.Item(i).Ext});
  // The build writes the project's WSDL document beside the program, which
  // serves it as XML whatever the project's table says of the extension.
  if (std::none_of(catalog->MIMETypes.begin(), catalog->MIMETypes.end(),
                   [](const runtime::TMIMETypeData &type) { return rtl::SameText(type.Extension, "wsdl"); }))
    catalog->MIMETypes.push_back({"text/xml", "wsdl"});
  catalog->ThemeName = project.Theme.ThemeName();
  CatalogThemeColors(project.Theme, *catalog);
  // Pages with their URLs, and the forms and reports, from the items' stored
  // headers.
  auto header = [](project::TBRProjectItem *item, const std::string &key) {
    foundation::TXMLIniFile *settings = item && item->Data ? item->Data->GetHeader() : nullptr;
    return settings ? settings->ReadString("FastLookup", key, "") : std::string();
  };
  const project::TBRItemList &pages = project.ItemList(project::ItemListIndex(project::ikPage));
  for (int i = 0; i < pages.Count(); ++i) {
    project::TBRProjectItem *item = pages.GetItem(i);
    runtime::TPageData page;
    page.Name = item->GetName();
    page.State = header(item, "State");
    // A page below a parent page shows the states it inherits too.
    if (const std::string parent = header(item, "ParentPage"); !parent.empty()) {
      project::TPageStates states;
      project::InheritPageStates(
          item->GetName(), page.State, parent,
          [&](const std::string &name, std::string &text, std::string &grandParent) {
            project::TBRProjectItem *above = project.FindItem(name);
            if (!above || above->Kind != project::ikPage)
              return false;
            text = header(above, "State");
            grandParent = header(above, "ParentPage");
            return true;
          },
          states);
      page.State = states.SaveToString();
    }
    page.Params = header(item, "Params");
    page.WebDocName = header(item, "WebDocName");
    page.Title = header(item, "Title");
    page.Description = header(item, "Description");
    // What the page lets robots do: every option when none is stored.
    const foundation::TSEOOptions seo = foundation::TextToSEOOptions(header(item, "SEOOptions"));
    for (int option = 0; option < foundation::SEOOptionCount; ++option)
      page.SEOOptions[size_t(option)] = seo.Contains(foundation::TSEOOption(option));
    for (int u = 0;; ++u) {
      const std::string url = header(item, "URL" + std::to_string(u));
      if (url.empty())
        break;
      page.URLs.push_back(url);
      page.URLParams.push_back(header(item, "URLParams" + std::to_string(u)));
    }
    catalog->Pages.push_back(std::move(page));
  }
  // A field of a table or query definition as its catalog record gives it.
  auto fieldInfo = [](database::TDatabase &database, database::TDBFieldDefinition &field,
                      const database::TDBIndexDefinition *key) {
    runtime::TDBFieldInfo info;
    info.Name = field.Name;
    info.SQLName = field.GetDBName();
    info.ThirdText = field.GetOriginalName();
    info.IsKeyField = key && std::find(key->Fields.begin(), key->Fields.end(), &field) != key->Fields.end();
    info.DataType = static_cast<uint8_t>(database.GetFieldKind(&field));
    info.IsRelation = field.LookupKind;
    info.RelatedTable = field.RelatedTable;
    info.RelatedKeyField = field.RelatedKeyField;
    info.RelatedDisplayField = field.RelatedLabelField;
    if (field.Options) {
      info.DisplayFormat = field.Options->Format;
      // A default the database works out itself (a trigger's) is no value
      // a new record starts with.
      if (!field.Options->IsTriggerDefault())
        info.FifthText = field.Options->DefaultValue;
      info.BlobFolder = field.Options->Path;
      info.BrowserCacheStyle = runtime::CacheStyleFromStored(field.Options->BrowserCache);
      info.AllowServerCaching = field.Options->PublicProxy;
      info.ServerCacheFreq = field.Options->ServerCache ? field.Options->Frequency : 0;
    }
    return info;
  };
  // Tables with their fields as the application database defines them; a
  // table the database cannot describe is left out (the build reports
  // what it cannot reach elsewhere).
  {
    const project::TBRItemList &tables = project.ItemList(project::ItemListIndex(project::ikTable));
    for (int i = 0; i < tables.Count(); ++i) {
      project::TBRProjectItem *item = tables.GetItem(i);
      // A table of an outside source is described by its connector's
      // database.
      database::TDatabase *database = project::GetItemDatabase(*item);
      if (!database)
        continue;
      try {
        database::TDBTableDefinition definition(database, item->GetName());
        database->LoadTableDefinition(definition, true, true);
        codegen::TCatalogTable table;
        table.Data.Name = item->GetName();
        table.Data.SQLName = definition.GetDBName();
        table.Data.ThirdText = definition.GetOriginalName();
        table.Data.ConnectorID = ConnectorOf(*item);
        table.ChangeTime = item->GetModifiedTime();
        table.KindField = item->Data ? item->Data->GetQueryKind() : 0;
        const database::TDBIndexDefinition *key = definition.GetPrimaryKeyIndex();
        for (database::TDBFieldDefinition *field : definition.Fields)
          if (field)
            table.Data.Fields.push_back(fieldInfo(*database, *field, key));
        // A custom table (kind 1) carries its rows with its record.
        if (table.KindField == 1)
          table.Rows = TableRows(*database, item->GetName(), table.Data.Fields);
        catalog->Tables.push_back(std::move(table));
      } catch (const std::exception &) {
        // Left out of the catalog.
      }
    }
  }
  // Queries: the extension block as the item keeps it (its SQL texts and
  // settings, as ini lines) and, where the database describes the query,
  // the fields of its result.
  const project::TBRItemList &queries = project.ItemList(project::ItemListIndex(project::ikQuery));
  for (int i = 0; i < queries.Count(); ++i) {
    project::TBRProjectItem *item = queries.GetItem(i);
    codegen::TCatalogQuery query;
    query.Data.Name = query.Data.SQLName = item->GetName();
    query.Data.ConnectorID = ConnectorOf(*item);
    query.ChangeTime = item->GetModifiedTime();
    query.KindField = item->Data ? item->Data->GetQueryKind() : 0;
    // The key the designer stored ("Key Fields", a line each).
    if (foundation::TXMLIniFile *header = item->Data ? item->Data->GetHeader() : nullptr) {
      const int32_t count = header->ReadInteger("Key Fields", "Count", 0);
      for (int32_t n = 0; n < count; ++n)
        if (std::string key = header->ReadString("Key Fields", "Line" + std::to_string(n), ""); !key.empty())
          query.KeyFields.push_back(std::move(key));
      // The parameters with the values the designer gave them.
      foundation::TWebParameterList parameters;
      parameters.LoadFromIni(*header, "");
      for (int n = 0; n < parameters.Count(); ++n)
        query.Data.ParameterDefaults.emplace_back(parameters[n]->Name(), parameters[n]->DefaultValue());
    }
    // The item's settings as stored: the cache of an item not opened in a
    // designer holds its header alone.
    foundation::TXMLIniFile *config = item->Data ? item->Data->GetConfig() : nullptr;
    std::unique_ptr<database::TStorageRecord> stored;
    if (!config && item->Data)
      if (database::TDatabase *store = item->Data->GetDatabase())
        try {
          stored = std::make_unique<database::TStorageRecord>(item->PackageID, item->GetStorageKey(), store,
                                                              project.BrowserCharSet, true, database::smReadOnly);
          stored->Load();
          config = stored->Config();
        } catch (const std::exception &) {
          // A record that cannot be read gives the query no extension block.
          config = nullptr;
        }
    if (config) {
      rtl::TStringList sections, values;
      config->ReadSections(sections);
      for (int s = 0; s < sections.Count(); ++s) {
        const std::string &section = sections.Get(s);
        if (section.rfind("$QEB_", 0) != 0)
          continue;
        values.Clear();
        config->ReadSectionValues(section, values);
        query.Data.ExtensionBlock.push_back("[" + section + "]");
        // A key the settings file keeps as "_0" (an XML name cannot begin
        // with a digit) is the block's "0".
        for (int v = 0; v < values.Count(); ++v) {
          const std::string &line = values.Get(v);
          query.Data.ExtensionBlock.push_back(line.size() >= 2 && line[0] == '_' && line[1] >= '0' && line[1] <= '9'
                                                  ? line.substr(1)
                                                  : line);
        }
      }
    }
    if (database::TDatabase *database = project::GetItemDatabase(*item)) {
      try {
        database::TDBQueryDefinition definition(database, item->GetName());
        if (database->LoadQueryDefinition(definition, true)) {
          query.Data.SQLName = definition.GetDBName();
          query.SQL = definition.SQL;
          for (database::TDBFieldDefinition *field : definition.Fields)
            if (field)
              query.Data.Fields.push_back(fieldInfo(*database, *field, nullptr));
        }
      } catch (const std::exception &) {
        // The query's record carries no fields.
      }
    }
    catalog->Queries.push_back(std::move(query));
  }
  for (int kind : {project::ikForm, project::ikReport}) {
    const project::TBRItemList &documents = project.ItemList(project::ItemListIndex(kind));
    for (int i = 0; i < documents.Count(); ++i) {
      project::TBRProjectItem *item = documents.GetItem(i);
      runtime::TWebDocumentData document;
      document.IsReport = kind == project::ikReport;
      document.Name = item->GetName();
      document.ConnectorID = item->Data ? item->Data->GetDescription() : std::string();
      // Its class comes from its server code and design: an item without
      // either has none to register. Its design is the template its pages
      // are made from; a document never designed is its empty root.
      foundation::TBRMemoryStream design, code;
      item->SaveSourceToStream(&design, int(database::sdProperties));
      if (!design.Bytes().empty())
        item->SaveSourceToStream(&code, int(database::sdServerCode));
      if (design.Bytes().empty() || code.Bytes().empty())
        catalog->DocumentsWithoutClass.push_back(document.Name);
      std::string text(design.Bytes());
      if (rtl::Trim(text).empty())
        text = "<brn:object brn:name=\"" + foundation::EscapeXMLText(document.Name) + "\" brn:class=\"" +
               foundation::EscapeXMLText(document.Name) + "\" />";
      catalog->DocumentTemplates.emplace_back(document.Name, WithWidgetParts(project, std::move(text)));
      catalog->Documents.push_back(std::move(document));
    }
  }
  // The project's service connectors of the types this environment knows,
  // each type once; never a password.
  for (const auto &connector : project.ServiceConnectors) {
    const project::TServiceConnectorType &type = *connector->Type;
    if (!type.Known)
      continue;
    size_t index = 0;
    while (index < catalog->ConnectorTypes.size() && !rtl::SameText(catalog->ConnectorTypes[index].TypeID, type.TypeID))
      ++index;
    if (index == catalog->ConnectorTypes.size())
      catalog->ConnectorTypes.push_back({type.ClassName, type.DisplayName, type.TypeID, type.MultiInstance});
    codegen::TCatalogConnector c;
    c.Type = index;
    c.ClassName = type.ConnectorClassName;
    c.UnitName = type.UnitName;
    c.ID = connector->ConnectorID;
    c.ReadableID = c.DisplayName = connector->ReadableID;
    if (const auto *database = dynamic_cast<const project::TDatabaseServiceConnector *>(connector.get())) {
      c.IsDatabase = true;
      c.DriverID = database->Address.DriverID;
      c.DBName = database->Address.DBName;
      c.Location = database->Address.DBLocation;
      c.UserName = database->Address.UserID;
      c.ConnectionString = database->Address.GenericConnectionString;
      c.CharSet = database->Charset;
    }
    catalog->Connectors.push_back(std::move(c));
  }
  return catalog;
}

std::shared_ptr<TBuildTarget> ProjectBuildTarget(project::TBRProject &project) {
  TProjectProgrammes *programmes = GetProjectProgrammes(&project);
  if (!programmes)
    return nullptr;
  auto target = std::make_shared<TBuildTarget>();
  TProjectProgrammeAdapter &adapter = programmes->Adapter();
  target->Map = &programmes->Map();
  target->Project = &adapter;
  target->Name = project.GetProgramName();
  target->Caption = project.GetName();
  target->ProjectFile = project.FileName;
  target->ProjectFolder = adapter.GetProjectFolder();
  target->BuildFolder = project.GetBuildFolder(true);
  target->ThemeFolder = project.Files().ThemeFolder(true);
  target->ServerSide = project.HasServerSide();
  target->BrowserSide = project.HasBrowserSide();
  target->VappType = runtime::VappTypeOf(project.VappType);
  target->HTTPPort = project.HTTPPort;
  target->BrowserCharSet = project.BrowserCharSet;
  // The main source the programme writes for it is a library unless the
  // project is a stand-alone program.
  target->Library = runtime::IsLibraryVapp(target->VappType);
  target->Optimize = project.ScriptOptimization;
  target->Obfuscate = project.Encrypt;
  // The native target is the only one on this system: a project's Windows
  // platform and processor options build for it.
  if (!project.PlatformCompiler.empty())
    target->PlatformCompiler = project.PlatformCompiler;
  target->FrameworkRoot = BuildFolders().FrameworkRoot;
  if (!project.QKLRoot.empty()) {
    fs::path root(project.ExpandProjectPath(project.QKLRoot));
    if (root.is_relative())
      root = fs::path(target->ProjectFolder) / root;
    target->FrameworkRoot = root.lexically_normal().string();
  }
  target->LibraryFolder = BuildFolders().LibraryFolder;
  if (TControlResources *controls = foundation::FindService<TControlResources>())
    target->ControlResourceFolders = controls->ControlResourceFolders();
  target->EnvironmentFolder = BuildFolders().EnvironmentFolder;
  // The side's search path; the project's folder is the configuration's own.
  for (const std::string &folder : adapter.GetIncludeFolders(true))
    if (folder != target->ProjectFolder)
      target->Search.push_back(folder);
  for (const std::string &folder : adapter.GetIncludeFolders(false))
    if (folder != target->ProjectFolder)
      target->BrowserSearch.push_back(folder);
  // The code modules of the server side are the units loaded besides the
  // ones the project's source uses.
  for (const model::TProgrammeItem &item : adapter.GetItems())
    if (item.Kind == project::ikModule && item.ModuleSide != 1 && !item.LooseFile)
      target->UnitNames.push_back(item.Name);
  target->AllowList = TCompilerAllowList::ReadFrom(TCompilerAllowList::DefaultFileName());
  // The configuration the project keeps for this target (a section of its
  // options, named platform:compiler:processor) replaces the default one
  // when it is customised; the allow-list still decides. The options are
  // read from the project's stored record as it stands.
  if (database::TDatabase *store = project.Data ? project.Data->GetDatabase() : nullptr) {
    try {
      database::TStorageRecord record("", project.GetStorageKey(), store, project.BrowserCharSet, true,
                                      database::smReadOnly);
      record.Load();
      if (foundation::TXMLIniFile *options = record.Config()) {
        std::string refusal;
        TCompilerConfiguration stored = ConfigurationOf(*target, refusal);
        if (options->SectionExists(stored.SectionName())) {
          stored.LoadFrom(*options);
          target->Stored = stored;
        }
      }
    } catch (const std::exception &) {
      // A record that cannot be read keeps the default configuration.
    }
  }
  target->ScriptUnits = &programmes->ScriptUnits();
  target->Cache = &programmes->Cache();
  // The map and the cache outlive the session: the next one takes the
  // units and scripts of the sources that did not change.
  target->MapFile = model::SemanticMapFileName(target->BuildFolder, target->Name);
  target->EveryServerUnit = true;
  target->SaveCache = [programmes] { programmes->SaveCache(); };
  target->Catalog = ProjectCatalogInput(project);
  target->RequireItems = true;
  if (project.GenerateLanguageData) {
    target->LanguageDataFile = project.Files().LanguagesFolder(true) + "/" + project.GetName() + ".txt";
    std::vector<project::TBRProjectItem *> items;
    project.CollectItems(items);
    rtl::TStringList texts;
    for (project::TBRProjectItem *item : items)
      if (item->Kind == project::ikForm || item->Kind == project::ikReport || item->Kind == project::ikWidget) {
        item->GetLanguageData(texts);
        for (int i = 0; i < texts.Count(); ++i)
          target->DocumentTexts.push_back(texts[i]);
      }
  }
  return target;
}

} // namespace bravel::compiler::build
