// Builds a unit of every structure kind in a server programme, saves the
// semantic map, loads it back and saves it again: the full dump must not
// change and the second map file must equal the first byte for byte.
//
//   code_model_roundtrip FOLDER [--dump]
//   code_model_roundtrip --classes [EXPECTED]
//   code_model_roundtrip --main-programs FIXTURE_FOLDER WORK_FOLDER [--write]
//
// Exits 0 when both hold; prints the dump with --dump. --classes prints
// the class report instead; given the expected text's file it exits 0 only
// when the report equals it.
#include "ClassReport.h"
#include "MainPrograms.h"
#include "compiler/model/BlockEntities.h"
#include "compiler/model/ClassEntities.h"
#include "compiler/model/ContainerEntities.h"
#include "compiler/model/SemanticMap.h"
#include "compiler/model/StatementEntities.h"
#include "compiler/model/UnitEntities.h"
#include "foundation/MainThread.h"
#include "foundation/SymbolTable.h"
#include "platform/rtl/Stream.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <iostream>
#include <string>

using namespace bravel;
using namespace bravel::compiler::model;

namespace {

// The parent goes to the constructor and the name is set afterwards. The target is given by name
// alone, so nothing here needs the named type or routine to exist yet.
TReference *Ref(TCodeEntity *parent, const char *name) {
  auto *reference = new TReference(parent);
  reference->SetName(name);
  return reference;
}

// Returns its argument, so that a declaration can be constructed, named and assigned in one
// expression.
template <class T> T *Named(T *declaration, const char *name) {
  declaration->SetName(name);
  return declaration;
}

// The list key is the declaration's own name symbol, read at this moment, so the declaration must
// have its name before it is added. That is why the builders below call Named first.
void AddNamed(TNamedEntityList *list, TDeclaration *declaration) { list->Add(declaration, declaration->GetNameSymbol()); }

TCompoundStatement *Statements(TCodeEntity *parent) {
  auto *statements = new TCompoundStatement(parent);
  return statements;
}

// The type reference gets the parameter as its parent, not the header, so parent links follow the
// nesting of the source. The parameter is added last, once it has its name and type.
TFunctionParameter *Parameter(TFunctionHeader *header, const char *name, const char *type) {
  auto *parameter = Named(new TFunctionParameter(header), name);
  parameter->SetTypeReference(Ref(parameter, type));
  AddNamed(header->GetParametersField(), parameter);
  return parameter;
}

// A routine "Scale" declared in the interface part and implemented below.
TFunctionHeader *ScaleRoutine(TBlock *block, const char *parameterType, bool twoParameters) {
  // Two separate headers are built for one routine. This one goes into the block's function
  // declarations and has no body; the one below goes into its functions. Name, parameters and
  // result type are repeated on both, with each header holding its own reference objects.
  auto *declared = Named(new TFunctionHeader(block, false, true), "Scale");
  Parameter(declared, "Value", parameterType);
  if (twoParameters)
    Parameter(declared, "Factor", parameterType);
  declared->SetTypeReference(Ref(declared, parameterType));
  AddNamed(block->GetFunctionDeclarations(), declared);

  auto *implementation = Named(new TFunctionHeader(block), "Scale");
  Parameter(implementation, "Value", parameterType);
  if (twoParameters)
    Parameter(implementation, "Factor", parameterType);
  implementation->SetTypeReference(Ref(implementation, parameterType));
  TFunctionBody *body = implementation->CreateBody();
  body->GetBlock()->SetBody(Statements(body->GetBlock()));
  // Links the two headers, which are otherwise unrelated entities that merely share a name. The
  // declaring header is returned because the caller needs it to chain overloads.
  implementation->AttachDeclaringHeader(declared);
  AddNamed(block->GetFunctions(), implementation);
  return declared;
}

// Creates model entities, so it must run inside a write transaction; Run opens one around the
// call. Declarations are added to the block in source order, because later steps link to earlier
// ones: the Area implementation needs the method header made inside TShape.
void BuildShapesUnit(TProgramme *programme) {
  auto *unit = new TUnit(programme, TUnitItemKind::Module, "Shapes and values", false, TUnitLanguage::Pascal,
                         "Shapes.pas");
  AddNamed(programme->GetUnits(), unit);
  auto *uses = new TUsedUnitReference(unit);
  uses->SetUnitName("System");
  unit->GetUsedUnits()->Add(uses, uses->GetUnitNameSymbol());
  TBlock *block = unit->GetBlock();

  // type TShape = class; (forward), completed below.
  auto *forward = Named(new TForwardClassDeclaration(block, false, true), "TShape");
  AddNamed(block->GetForwardTypes(), forward);

  auto *shape = Named(new TClassDeclaration(block, false, true), "TShape");
  shape->GetAncestors()->Add(Ref(shape, "TObject"), shape->GetNameSymbol());
  auto *width = Named(new TField(shape), "FWidth");
  width->SetTypeReference(Ref(width, "Double"));
  AddNamed(shape->GetFields(), width);
  auto *area = Named(new TFunctionHeader(shape), "Area");
  area->SetTypeReference(Ref(area, "Double"));
  area->SetDirectivesField(fdVirtual);
  AddNamed(shape->GetMethods(), area);
  auto *widthProperty = Named(new TProperty(shape), "Width");
  widthProperty->SetTypeReference(Ref(widthProperty, "Double"));
  // Reader and writer are two distinct references to the same field, one for each role.
  widthProperty->SetReader(Ref(widthProperty, "FWidth"));
  widthProperty->SetWriter(Ref(widthProperty, "FWidth"));
  AddNamed(shape->GetProperties(), widthProperty);
  AddNamed(block->GetTypes(), shape);
  // Comes after both the forward entry and the full class are in the block's lists, so that both
  // halves of the pair are in place when they are joined.
  ResolveForwardDeclaration(block, shape);

  // TValue = packed record Name: string; case Kind: Byte of 0: (IntValue:
  // Integer); 1: (Text: string) end;
  auto *value = Named(new TRecordDeclaration(block, false, true), "TValue");
  value->SetPacked(true);
  // A section is the unit of nesting for record fields: the record has one, and each variant below
  // gets another of its own.
  auto *section = new TRecordFieldSection(value);
  value->SetFieldSection(section);
  auto *name = Named(new TRecordField(section), "Name");
  name->SetTypeReference(Ref(name, "string"));
  AddNamed(section->GetFields(), name);
  auto *kind = Named(new TRecordField(section), "Kind");
  kind->SetTypeReference(Ref(kind, "Byte"));
  // The selector is set on the section and not added to its field list, so that list holds Name
  // alone.
  section->SetSelectorField(kind);
  const char *variantFields[][2] = {{"IntValue", "Integer"}, {"Text", "string"}};
  for (auto &[fieldName, fieldType] : variantFields) {
    // Each pass builds one variant with a bare expression as its case value and a nested section
    // with a single field. The first pass gives IntValue of type Integer, the second Text of type
    // string.
    auto *variant = new TRecordVariant(section);
    variant->GetCaseValues()->Add(new TExpression(variant));
    auto *variantSection = new TRecordFieldSection(variant);
    variant->SetFieldSection(variantSection);
    auto *field = Named(new TRecordField(variantSection), fieldName);
    field->SetTypeReference(Ref(field, fieldType));
    AddNamed(variantSection->GetFields(), field);
    section->GetVariants()->Add(variant);
  }
  AddNamed(block->GetTypes(), value);

  // const Unit = 1.0; var Left, Right: Double;
  auto *constant = Named(new TConstant(block, false, true), "UnitLength");
  constant->SetTypeReference(Ref(constant, "Double"));
  constant->SetValue(new TConstantExpression(constant));
  AddNamed(block->GetConstants(), constant);
  auto *left = Named(new TVariable(block, false, true), "Left");
  auto *right = Named(new TVariable(block, false, true), "Right");
  left->SetTypeReference(Ref(left, "Double"));
  right->SetTypeReference(left->GetTypeReference());
  // Left and Right come from one declaration and share a single type reference object, whose
  // parent is Left. Right gives up ownership; otherwise both variables would claim the same
  // object. This also puts a shared, unowned link into the saved map.
  right->SetOwnsTypeReference(false);
  AddNamed(block->GetVariables(), left);
  AddNamed(block->GetVariables(), right);

  // Three overloads of Scale; the first declaration lists the later ones.
  TFunctionHeader *first = ScaleRoutine(block, "Integer", false);
  // The inner call runs first, so each overload is already in the block's lists when it is linked.
  // The three calls leave three headers in the function declarations and three in the functions,
  // all named Scale and told apart by their parameters.
  first->AddOverload(ScaleRoutine(block, "Double", false));
  first->AddOverload(ScaleRoutine(block, "Double", true));

  // function TShape.Area: Double; implemented in the unit.
  auto *areaImplementation = Named(new TFunctionHeader(block), "Area");
  // The owner reference marks this Area as a method of TShape. Its declaring header is the one
  // inside the class, so unlike Scale it adds nothing to the block's function declarations.
  areaImplementation->SetOwnerReferenceField(Ref(areaImplementation, "TShape"));
  areaImplementation->SetTypeReference(Ref(areaImplementation, "Double"));
  TFunctionBody *areaBody = areaImplementation->CreateBody();
  areaBody->GetBlock()->SetBody(Statements(areaBody->GetBlock()));
  areaImplementation->AttachDeclaringHeader(area);
  AddNamed(block->GetFunctions(), areaImplementation);

  // exports Scale name 'ScaleValue';
  auto *entry = new TExportsClauseEntry(block);
  entry->SetExportName("ScaleValue");
  entry->SetRoutine(Ref(entry, "Scale"));
  // The entry is added with key 0 and not a name symbol; its exported name and its routine are
  // held on the entry itself.
  block->GetExports()->Add(entry, 0);

  unit->SetInitialization(Statements(unit));
  unit->SetFinalization(Statements(unit));
}

// The loop variable must be unsigned. With a signed char, a byte of 0x80 or more would be negative
// and index outside the digits. Byte 0xAF gives 10 and 15, so "AF"; byte 0x0A gives "0A", always
// two digits for each byte.
std::string Hex(const std::string &bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string text;
  for (unsigned char c : bytes) {
    text += digits[c >> 4];
    text += digits[c & 15];
  }
  return text;
}

// A declaration without a name falls through to the last line and is labelled by its class name
// less the first letter. The caret keeps a reference to Width apart from the declaration of Width
// in the walk.
std::string Label(TCodeEntity *entity) {
  if (entity->Is<TDeclaration>()) {
    std::string name = static_cast<TDeclaration *>(entity)->GetName();
    if (!name.empty())
      return name;
  } else if (entity->Is<TReference>()) {
    return "^" + static_cast<TReference *>(entity)->GetName();
  }
  return std::string(entity->GetClassName()).substr(1);
}

// Every used slot of the current context with its record, then the walk of
// every unit of both programmes.
std::string FullDump(TSemanticMap &map) {
  // Reads the current context, so a transaction must be open; DumpInReadTransaction sees to that.
  // Slot numbers are part of the text, so an entity that moved to another slot after loading
  // counts as a change even if its record is the same.
  std::string dump;
  TSemanticMapContext *context = CurrentSemanticMapContext();
  // Counting starts at 1, so slot 0 is left out of the dump.
  for (int32_t i = 1; i < context->Count(); ++i) {
    if (context->IsFree(i))
      continue;
    TAbstractCodeEntity *entity = SemanticMapSlotObject(context->Slots()[i]);
    rtl::TMemoryStream record;
    entity->WriteToStream(record, true);
    dump += std::to_string(i) + ' ' + entity->GetClassName() + ' ' + Hex(std::string(record.Bytes())) + '\n';
  }
  for (TAbstractCodeEntity *side : {map.GetServerProgramme(), map.GetBrowserProgramme()}) {
    auto *programme = static_cast<TProgramme *>(side);
    // The project unit is put in front by hand, and the programme's unit list follows. The walk
    // shows the order in which entities are reached, which the slot records above do not show
    // directly.
    std::vector<TUnit *> units{programme->GetProjectUnit()};
    for (int32_t i = 0; i < EntityListCount(programme->GetUnits()); ++i)
      units.push_back(programme->GetUnits()->Item<TUnit>(i));
    for (TUnit *unit : units) {
      dump += "walk " + unit->GetName() + ':';
      unit->ForEach([&](TCodeEntity *entity) { dump += ' ' + Label(entity); });
      dump += '\n';
    }
  }
  return dump;
}

std::string DumpInReadTransaction(TSemanticMap &map) {
  // The exception ends the run through the handler in main, which reports it and leaves the exit
  // code at 2.
  if (!map.BeginTransaction(TTransactionKind::None))
    throw std::runtime_error("no read transaction");
  std::string dump = FullDump(map);
  TSemanticMap::EndTransaction();
  return dump;
}

std::string SaveAndRead(TSemanticMap &map, const std::string &file) {
  // Both saves in Run use the same file name, so the bytes are read into memory at once; the
  // second save replaces the first file.
  map.SaveToFile(file);
  return std::string(rtl::ReadFileBytes(file));
}

int Run(const std::string &folder, bool printDump) {
  std::filesystem::create_directories(folder);
  const std::string file = std::filesystem::absolute(SemanticMapFileName(folder, "Demo")).string();
  // Declared before the map that holds its address, so it is destroyed after the map.
  foundation::TSymbolTable symbols;
  TSemanticMap map(ProgrammeHooks("Demo"), &symbols);
  SetOpenSemanticMap(&map);
  int failures = 0;
  {
    if (!map.BeginTransaction(TTransactionKind::Write)) {
      std::cerr << "no write transaction\n";
      return 2;
    }
    BuildShapesUnit(static_cast<TProgramme *>(map.GetServerProgramme()));
    // Building ends here, before the dump opens a transaction of its own.
    TSemanticMap::EndTransaction();

    const std::string before = DumpInReadTransaction(map);
    const std::string first = SaveAndRead(map, file);
    // Loads into the same map object that was just saved, so the second dump and the second save
    // both work from what the file restored.
    map.LoadFromFile(file);
    const std::string after = DumpInReadTransaction(map);
    const std::string second = SaveAndRead(map, file);
    if (printDump)
      std::cout << before;
    // The two checks are independent and both are reported. The dump compares the model in memory,
    // while the files compare what saving makes of it.
    if (before != after) {
      std::cerr << "the dump changed after loading the map:\n--- before\n" << before << "--- after\n" << after;
      ++failures;
    }
    if (first != second) {
      std::cerr << "the second map file differs from the first (" << first.size() << " and " << second.size()
                << " bytes)\n";
      ++failures;
    }
    std::cout << (failures ? "FAILED" : "ok") << ": " << first.size() << " bytes\n";
  }
  // The map is a local variable, so the global pointer to it is cleared before it goes out of
  // scope.
  SetOpenSemanticMap(nullptr);
  return failures ? 1 : 0;
}

// Prints the class report, or compares it with the expected file.
int Classes(const char *expectedFile) {
  const std::string report = ClassReport();
  if (!expectedFile) {
    std::cout << report;
    return 0;
  }
  // Binary mode keeps line ends as they are in the file, since the comparison is byte for byte.
  std::ifstream in(expectedFile, std::ios::binary);
  if (!in) {
    std::cerr << "cannot read " << expectedFile << '\n';
    return 2;
  }
  std::ostringstream expected;
  expected << in.rdbuf();
  if (expected.str() == report) {
    std::cout << "ok: the class report equals " << expectedFile << '\n';
    return 0;
  }
  std::cerr << "the class report differs from " << expectedFile << ":\n" << report;
  return 1;
}

// Compares (or with write, stores) the fixture's main programs.
int CheckMainPrograms(const std::string &fixture, const std::string &work, bool write) {
  std::filesystem::create_directories(work);
  const std::filesystem::path expected = std::filesystem::path(fixture) / "expected";
  int failures = 0;
  for (const auto &[name, text] : MainPrograms((std::filesystem::path(fixture) / "project.txt").string(), work)) {
    const std::filesystem::path file = expected / name;
    // In write mode no text is compared, so a failure can then come only from the check of the
    // work folder.
    if (write) {
      std::filesystem::create_directories(expected);
      std::ofstream(file, std::ios::binary) << text;
      continue;
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream golden;
    golden << in.rdbuf();
    // Copying the buffer does not change the state of the input stream, so the first test is true
    // only when the file could not be opened. A missing expected file therefore counts as a
    // difference.
    if (!in || golden.str() != text) {
      std::cerr << name << " differs from " << file.string() << ":\n" << text;
      ++failures;
    }
  }
  if (!std::filesystem::is_empty(work)) {
    std::cerr << "a temporary file was left in " << work << '\n';
    ++failures;
  }
  std::cout << (failures ? "FAILED" : "ok") << ": main programs of " << fixture << '\n';
  return failures ? 1 : 0;
}

} // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    std::cerr << "usage: code_model_roundtrip FOLDER [--dump]\n       code_model_roundtrip --classes [EXPECTED]\n";
    return 2;
  }
  foundation::RecordMainThread();
  StartSemanticMapCollector();
  // Stays 2 when an exception cuts the chosen mode short. The collector is stopped after the
  // handler, so it is stopped in that case too.
  int result = 2;
  try {
    if (std::string(argv[1]) == "--main-programs" && argc > 3)
      result = CheckMainPrograms(argv[2], argv[3], argc > 4 && std::string(argv[4]) == "--write");
    else if (std::string(argv[1]) == "--classes")
      result = Classes(argc > 2 ? argv[2] : nullptr);
    else
      result = Run(argv[1], argc > 2 && std::string(argv[2]) == "--dump");
  } catch (const std::exception &error) {
    std::cerr << "error: " << error.what() << '\n';
  }
  StopSemanticMapCollector();
  return result;
}
