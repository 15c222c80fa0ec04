// Units, uses-list entries and programmes: records, creation and reset
// values, numbering under a programme, the map hooks, copies and the map
// file.
#include "compiler/model/UnitEntities.h"

#include "StructureRecords.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Stream.h"

#include <bit>
#include <functional>
#include <regex>
#include <string>
#include <vector>

namespace bravel::compiler::model::test {
namespace {

using Units = MapFixture;

// Expected records are put together byte by byte with a few small helpers and compared with what
// units, uses entries and programmes write. Most record tests also read the bytes back and write
// them again, which must give the same bytes. Other tests follow state shared through the
// programme or the map: counters, switches, usage marks, links between units, symbol references
// and the copies made inside a transaction. The last group runs on a map whose programmes are made
// by hooks, and takes them through a reset and through the map file.
std::string Text(const std::string &text) { return Le32(uint32_t(text.size())) + text; }
// The low half of the bit pattern goes first and each half is little-endian, so the eight bytes
// come out in little-endian order as a whole.
std::string Real(double value) {
  const uint64_t bits = std::bit_cast<uint64_t>(value);
  return Le32(uint32_t(bits)) + Le32(uint32_t(bits >> 32));
}
// Built by count and character, so that a value of 0 gives one zero byte and not an empty string.
std::string Byte(int value) { return std::string(1, char(value)); }

// Passing a programme does not enter the unit in that programme's unit list; tests that need it
// there add it themselves.
TUnit *NewUnit(TProgramme *programme, std::string_view name, TUnitItemKind kind = TUnitItemKind::Module) {
  return new TUnit(programme, kind, "", false, TUnitLanguage::Pascal, name);
}

// Nearly every field gets a value of its own before the record is taken, so that a field written
// at the wrong place shows up as a difference.
TEST_F(Units, UnitRecordFollowsTheTypeLevel) {
  auto *unit = new TUnit(nullptr, TUnitItemKind::Report, "Sales report", true, TUnitLanguage::Basic, "Sales");
  auto *initialization = new TCompoundStatement(unit);
  unit->SetGuid("{G}");
  // Four different bytes, so a wrong byte order cannot go unnoticed.
  unit->SetDisplayLeft(0x01020304);
  unit->SetDisplayTop(5);
  unit->SetDisplayHeight(6);
  unit->SetDisplayWidth(7);
  unit->SetInterfaceUnit(true);
  unit->SetInterfaceName("IShapes");
  unit->SetAllocation(0);
  unit->SetOutputName("sales.js");
  unit->SetNeedsGeneration(0);
  unit->SetChanged(true);
  unit->SetInitialization(initialization);
  // The two flags together are the Byte(6) in the expected text.
  unit->SetLoadState(lsInterfaceRead | lsImplementationReading);
  unit->SetNeedsBinding(0);
  unit->SetLoadedWithoutErrors(1);
  unit->SetLoadTime(46000.25);
  // The terms stand in the order in which the fields are streamed. Lists, block and statement are
  // written as map indexes, and a link that is not set is written as a 32-bit zero.
  const std::string expected = Text("{G}") + Le32(0x01020304) + Le32(5) + Le32(6) + Le32(7) + Byte(1) +
                               Text("IShapes") + Text("") + Byte(0) + Text("sales.js") + Byte(0) + Byte(1) +
                               Byte(1) + Index(unit->GetUsedUnits()) + Index(unit->GetBlock()) +
                               Index(initialization) + Le32(0) + Le32(0) + Real(0) + Byte(6) + Byte(1) + Byte(0) +
                               Byte(1) + Real(46000.25) + Byte(1) + Byte(1) + Text("Sales report") + Byte(3) +
                               Index(unit->GetExtraEntities());
  const std::string record = RecordBytes(*unit, true);
  EXPECT_EQ(uint8_t(record[0]), TUnit::ClassTag);
  // Skips the tag byte and the inherited levels, leaving only what the unit itself adds.
  EXPECT_EQ(record.substr(1 + TypeOrContainerLevel), expected);
  EXPECT_EQ(RecordBytes(*ReadRecord(record), true), record);

  // With all five texts empty the unit adds exactly 88 bytes.
  for (auto setText : {&TUnit::SetGuid, &TUnit::SetInterfaceName, &TUnit::SetOutputName, &TUnit::SetItemDescription})
    (unit->*setText)("");
  // Five text lengths of 4 bytes make 20, four display values 16, six indexes 24, two reals 16 and
  // twelve single bytes 12, which is 88 together. The fifth text is empty from the start and needs
  // no setter in the loop. No tag is asked for here, so none is added to the sum.
  EXPECT_EQ(RecordBytes(*unit, false).size(), TypeOrContainerLevel + 88);
}

TEST_F(Units, CreationValues) {
  // The constructor takes the load time from the clock, so it can only be checked against a
  // reading before and one after.
  const double before = rtl::Now();
  // The stored name ends at the first dot and is lower-cased: "Main.Form.pas" becomes "main".
  auto *unit = new TUnit(nullptr, TUnitItemKind::Form, "Main form", false, TUnitLanguage::CSharp, "Main.Form.pas");
  const double after = rtl::Now();
  EXPECT_EQ(unit->GetName(), "main");
  EXPECT_TRUE(std::regex_match(unit->GetGuid(), std::regex(R"(\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\})")))
      << unit->GetGuid();
  // Every unit gets an identifier of its own, even if nothing else is set.
  EXPECT_NE(NewUnit(nullptr, "Other")->GetGuid(), unit->GetGuid());
  EXPECT_EQ(unit->GetDisplayLeft(), 100);
  EXPECT_EQ(unit->GetDisplayTop(), 100);
  EXPECT_EQ(unit->GetDisplayHeight(), 300);
  EXPECT_EQ(unit->GetDisplayWidth(), 500);
  EXPECT_EQ(unit->GetNeedsGeneration(), 1);
  EXPECT_EQ(unit->GetNeedsOptimizedGeneration(), 1);
  EXPECT_EQ(unit->GetNeedsValidation(), 1);
  EXPECT_EQ(unit->GetNeedsBinding(), 1);
  EXPECT_FALSE(unit->IsChanged());
  EXPECT_EQ(unit->GetLoadState(), 0);
  EXPECT_EQ(unit->GetLoadedWithoutErrors(), 0);
  EXPECT_EQ(unit->GetReservedTime(), 0.0);
  EXPECT_GE(unit->GetLoadTime(), before);
  EXPECT_LE(unit->GetLoadTime(), after);
  EXPECT_EQ(unit->GetLanguage(), uint8_t(TUnitLanguage::CSharp));
  EXPECT_EQ(unit->GetItemKind(), uint8_t(TUnitItemKind::Form));
  EXPECT_EQ(unit->GetItemDescription(), "Main form");
  EXPECT_EQ(EntityListCount(unit->GetUsedUnits()), 0);
  EXPECT_EQ(EntityListCount(unit->GetExtraEntities()), 0);
  // An assertion and not an expectation, because the next line goes through the block.
  ASSERT_NE(unit->GetBlock(), nullptr);
  EXPECT_TRUE(SameEntity(unit->GetBlock()->GetParent(), unit));
  EXPECT_EQ(unit->GetInitialization(), nullptr);
  EXPECT_EQ(unit->GetFinalization(), nullptr);

  // Allocation starts from the kind: tables, queries, forms and web methods begin with 0; reports,
  // modules, projects and pages with 1. A name with two dots, such as "FORM1.x.y", is also cut at
  // the first one.
  struct Case {
    const char *Name;
    const char *Stored;
    TUnitItemKind Kind;
    uint8_t Allocation;
  } cases[] = {
      {"Customers", "customers", TUnitItemKind::Table, 0}, {"Q.sql", "q", TUnitItemKind::Query, 0},
      {"FORM1.x.y", "form1", TUnitItemKind::Form, 0},      {"Sales", "sales", TUnitItemKind::Report, 1},
      {"Api", "api", TUnitItemKind::WebMethod, 0},         {"Tools", "tools", TUnitItemKind::Module, 1},
      {"Demo", "demo", TUnitItemKind::Project, 1},         {"Page1", "page1", TUnitItemKind::Page, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Name);
    TUnit *made = NewUnit(nullptr, c.Name, c.Kind);
    EXPECT_EQ(made->GetName(), c.Stored);
    EXPECT_EQ(made->GetAllocation(), c.Allocation);
  }
}

// "dynamic" gives 0 and "static" gives 1 in upper or lower case. Other words, the empty one
// included, put back the value of the unit's kind, which is 1 for a report and 0 for a table.
TEST_F(Units, AllocationAndUnitKindTexts) {
  auto *report = NewUnit(nullptr, "Sales", TUnitItemKind::Report);
  auto *table = NewUnit(nullptr, "Customers", TUnitItemKind::Table);
  // The rows share these two units, so a word that left the old value alone would be caught:
  // "auto" follows "dynamic" on the report and must bring back 1, "other" follows "static" on the
  // table and must bring back 0.
  struct Case {
    TUnit *Unit;
    const char *Word;
    uint8_t Allocation;
  } cases[] = {
      {report, "dynamic", 0}, {report, "auto", 1},   {report, "Dynamic", 0}, {report, "", 1},
      {table, "STATIC", 1},   {table, "static", 1},  {table, "other", 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Word);
    c.Unit->SetAllocationText(c.Word);
    EXPECT_EQ(c.Unit->GetAllocation(), c.Allocation);
  }

  // The word "interface" counts in any case but must be complete. What follows it is the interface
  // name with the blanks around it removed, and it may be missing.
  struct KindCase {
    const char *Text;
    bool Interface;
    const char *Name;
  } kinds[] = {
      {"module", false, ""},
      {"Interface  IShapes ", true, "IShapes"},
      {"INTERFACE", true, ""},
      {"interfac", false, ""},
  };
  for (const KindCase &k : kinds) {
    SCOPED_TRACE(k.Text);
    // A fresh unit for each text, so that no interface mark is left from the row before.
    TUnit *unit = NewUnit(nullptr, "U");
    unit->SetUnitKindText(k.Text);
    EXPECT_EQ(unit->IsInterfaceUnit(), k.Interface);
    EXPECT_EQ(unit->GetInterfaceName(), k.Name);
  }
}

TEST_F(Units, OptionsStepSetsTheSwitchesBySide) {
  struct Case {
    const char *What;
    bool Server, SuppressA, SuppressB, Encrypt, ScriptOptimization;
    // One Reserved column serves three switches, which the step sets alike.
    uint8_t Compact, Obfuscate, Suffixes, Reserved, LowerCase, Optimize;
    const char *Hex;
  } cases[] = {
      {"server, obfuscating", true, false, false, true, true, 1, 1, 0, 0, 0, 0, "$"},
      {"server, not encrypting", true, false, false, false, true, 0, 0, 0, 0, 0, 0, "$"},
      {"browser, obfuscating, optimizing", false, false, false, true, true, 1, 1, 1, 1, 1, 1, "0x"},
      {"browser, A suppresses obfuscation", false, true, false, true, false, 0, 0, 0, 1, 1, 0, "0x"},
      {"browser, B suppresses lower case too", false, false, true, true, true, 0, 0, 0, 1, 0, 1, "0x"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.What);
    // The casts are needed because pointers to two sibling classes have no common type for the
    // conditional operator.
    TProgramme *programme = c.Server ? static_cast<TProgramme *>(new TServerProgramme())
                                     : static_cast<TProgramme *>(new TBrowserProgramme());
    programme->Reset("Demo");
    // Reset leaves this flag true, so the false set here survives only if the options step does
    // not write it.
    programme->SetProgram(false);
    programme->SetNativeTypeNames(0);
    programme->ConfigureOptions(c.SuppressA, c.SuppressB, c.Encrypt, c.ScriptOptimization);
    EXPECT_EQ(programme->GetCompactOutput(), c.Compact);
    EXPECT_EQ(programme->GetObfuscate(), c.Obfuscate);
    EXPECT_EQ(programme->GetUnitSuffixes(), c.Suffixes);
    EXPECT_EQ(programme->GetReservedSwitch1(), c.Reserved);
    EXPECT_EQ(programme->GetReservedSwitch2(), c.Reserved);
    EXPECT_EQ(programme->GetReservedSwitch3(), c.Reserved);
    EXPECT_EQ(programme->GetLowerCaseNames(), c.LowerCase);
    EXPECT_EQ(programme->GetOptimize(), c.Optimize);
    EXPECT_EQ(programme->GetHexPrefix(), c.Hex);
    EXPECT_FALSE(programme->IsProgram()) << "left alone by the options step";
    EXPECT_EQ(programme->GetNativeTypeNames(), 0) << "left alone by the options step";
  }
}

TEST_F(Units, UsedUnitReferenceRecordAndName) {
  auto *unit = NewUnit(nullptr, "Shapes");
  auto *uses = new TUsedUnitReference(unit);
  uses->SetUnitName("Sy");
  uses->SetUnit(unit);
  const std::string record = RecordBytes(*uses, true);
  // The name takes four bytes, the two letters followed by 0 and 2. The length is passed
  // explicitly because a string built from the literal alone would end at the zero.
  EXPECT_EQ(record, Byte(80) + CodeLevel(unit) + std::string("Sy\x00\x02", 4) + Index(unit));
  EXPECT_EQ(RecordBytes(*ReadRecord(record), true), record);

  auto *unnamed = new TUsedUnitReference(unit);
  // Writing to an entity during a transaction normally puts a writable copy in its place. Giving
  // an empty name to an entry that has none changes nothing, so the entity must still resolve to
  // the same object.
  ASSERT_TRUE(FMap->BeginTransaction(TTransactionKind::None));
  unnamed->SetUnitName("");
  EXPECT_EQ(ResolveEntity(static_cast<TAbstractCodeEntity *>(unnamed)), unnamed) << "not made writable";
  TSemanticMap::EndTransaction();
  EXPECT_EQ(WalkDump(uses), "UsedUnitReference") << "the unit is a link";
}

// Reset is what gives a programme its project unit, its unit list and its switch values; the
// constructor alone is never relied on here.
TEST_F(Units, ProgrammeRecordAndReset) {
  auto *server = new TServerProgramme();
  server->Reset("Demo.Project");
  EXPECT_TRUE(server->IsServerSide());
  ASSERT_NE(server->GetProjectUnit(), nullptr);
  // The project unit takes its name by the same rule as other units: cut at the dot, in lower
  // case.
  EXPECT_EQ(server->GetProjectUnit()->GetName(), "demo");
  EXPECT_TRUE(SameEntity(server->GetProjectUnit()->GetProgramme(), server));
  // The project unit is not a member of the unit list, so code that has to reach every unit must
  // visit it separately.
  EXPECT_EQ(EntityListCount(server->GetUnits()), 0);
  ASSERT_NE(server->GetUnits(), nullptr);
  // Holds for a server programme as well; "$" only arrives with the options step.
  EXPECT_EQ(server->GetHexPrefix(), "0x");
  EXPECT_TRUE(server->IsProgram());

  // The values set here differ from each other or from those of a reset, so that the record shows
  // where each field goes and the second reset shows what it restores.
  server->SetShortNameCounter(0x11);
  server->SetDeclarationCounter(0x22);
  server->SetReservedSwitch2(0);
  server->SetLastGenerationOptimized(1);
  server->SetHexPrefix("$");
  const std::string expected = Byte(83) + Index(server->GetProjectUnit()) + Le32(0) + Index(server->GetUnits()) +
                               Le32(0) + Le32(0) + Le32(0) + Text("") + Text("") + Le32(0x11) + Le32(0x22) +
                               Byte(1) + Byte(1) + Byte(1) + Byte(1) + Byte(1) + Byte(1) + Text("$") + Byte(1) +
                               Byte(0) + Byte(1) + Byte(1) + Byte(1) + Byte(1) + Byte(1);
  const std::string record = RecordBytes(*server, true);
  EXPECT_EQ(record, expected);
  // The tag is one byte. The 57 already contain the 4-byte lengths of the three texts, of which
  // only "$" adds a character.
  EXPECT_EQ(record.size(), 1 + 57 + 1) << "57 bytes plus the three texts";
  EXPECT_EQ(RecordBytes(*ReadRecord(record), true), record);

  auto *browser = new TBrowserProgramme();
  browser->Reset("Demo");
  const std::string browserRecord = RecordBytes(*browser, true);
  EXPECT_EQ(uint8_t(browserRecord[0]), 84);
  // The side is the last byte but one: 1 in the server's expected record, 0 here.
  EXPECT_EQ(browserRecord[browserRecord.size() - 2], 0) << "browser side";

  // A second reset releases the old project unit and units (their slots
  // may be taken again by the new ones).
  TAbstractCodeEntity *oldProjectUnit = server->GetProjectUnit();
  auto *member = NewUnit(server, "Member");
  server->GetUnits()->Add(member, member->GetNameSymbol());
  server->Reset("Demo");
  TSemanticMapContext *context = CurrentSemanticMapContext();
  // Starts at 1 because index 0 stands for no entity. The old pointers are only compared with the
  // objects in the slots and never followed, since the reset has released what they pointed to.
  for (int32_t i = 1; i < context->Count(); ++i) {
    if (context->IsFree(i))
      continue;
    TAbstractCodeEntity *held = SemanticMapSlotObject(context->Slots()[i]);
    EXPECT_NE(held, oldProjectUnit) << i;
    EXPECT_NE(held, member) << i;
  }
  EXPECT_EQ(server->GetHexPrefix(), "0x");
  EXPECT_EQ(server->GetReservedSwitch2(), 1);
  EXPECT_EQ(server->GetLastGenerationOptimized(), 0);
  // Numbers given out after a reset thus continue from those given before it.
  EXPECT_EQ(server->GetDeclarationCounter(), 0x22) << "reset keeps the counters";
}

// Starting from sequence s and short name n, the constant takes s and n, the exports entry s+1,
// and the variable s+2 and n+1. The programme is left at s+3 and n+2.
TEST_F(Units, DeclarationsAndExportsTakeTheProgrammeCounters) {
  auto *programme = new TServerProgramme();
  programme->Reset("Demo");
  // Read before any declaration is made, as each new one under the programme moves the counters
  // on.
  const int32_t sequence = programme->GetDeclarationCounter();
  const int32_t shortName = programme->GetShortNameCounter();
  auto *unit = NewUnit(programme, "Shapes");
  auto *first = new TConstant(unit->GetBlock());
  auto *entry = new TExportsClauseEntry(unit->GetBlock());
  // Its parent is the constant, not the block: the programme is found by going up through the
  // parents, however deep the declaration hangs.
  auto *second = new TVariable(first);
  // Without a parent there is no programme to count for, so the number stays 0 and no counter
  // moves.
  auto *outside = new TConstant(nullptr);
  EXPECT_EQ(first->GetSequenceNumber(), sequence);
  EXPECT_EQ(first->GetShortNameNumber(), shortName);
  EXPECT_EQ(entry->GetNumber(), sequence + 1);
  EXPECT_EQ(second->GetSequenceNumber(), sequence + 2);
  EXPECT_EQ(second->GetShortNameNumber(), shortName + 1) << "exports entries take no short name";
  EXPECT_EQ(outside->GetSequenceNumber(), 0);
  auto *looseEntry = new TExportsClauseEntry(nullptr);
  EXPECT_EQ(looseEntry->GetSequenceNumber(), 0);
  EXPECT_EQ(programme->GetDeclarationCounter(), sequence + 3);
  EXPECT_EQ(programme->GetShortNameCounter(), shortName + 2);
}

// A declaration finds the file written for its unit, and any code finds a
// server unit through the map it works on.
TEST_F(Units, SourceFileNamesAndServerUnitsOfTheMap) {
  auto *programme = new TServerProgramme();
  programme->Reset("Demo");
  auto *unit = NewUnit(programme, "Shapes");
  programme->GetUnits()->Add(unit, unit->GetNameSymbol());
  auto *constant = new TConstant(unit->GetBlock());
  // The answer comes from the unit's output name and is empty until the generator's file is known.
  EXPECT_EQ(constant->GetSourceFileName(), "");
  unit->SetOutputName("_shapes.pas");
  EXPECT_EQ(constant->GetSourceFileName(), "_shapes.pas");
  EXPECT_EQ((new TConstant(nullptr))->GetSourceFileName(), "");

  // The unit is already in the programme's list, yet the search begins at the map and finds
  // nothing until the programme is entered there.
  EXPECT_EQ(TProgramme::FindServerUnit("Shapes"), nullptr) << "the map has no server programme yet";
  FMap->SetServerProgramme(programme);
  EXPECT_TRUE(SameEntity(TProgramme::FindServerUnit("shapes"), unit));
  EXPECT_EQ(TProgramme::FindServerUnit("Circles"), nullptr);
}

TEST_F(Units, CopySharesTheFormObjectAndDropsTheLoader) {
  auto *unit = NewUnit(nullptr, "Form1", TUnitItemKind::Form);
  // The addresses of two integers serve as form object and loader. They are only stored and
  // compared, so the copying code must not follow either pointer.
  int formStandIn = 0;
  int loaderStandIn = 0;
  auto *form = reinterpret_cast<TFormObject *>(&formStandIn);
  auto *loader = reinterpret_cast<TUnitLoader *>(&loaderStandIn);
  unit->SetFormObject(form);
  unit->SetLoader(loader);
  const std::string record = RecordBytes(*unit, true);
  const std::string guid = unit->GetGuid();
  ASSERT_TRUE(FMap->BeginTransaction(TTransactionKind::None));
  // This write makes the map put a copy in the unit's place for the length of the transaction, and
  // resolving the unit then gives that copy.
  unit->SetChanged(true);
  auto *copy = static_cast<TUnit *>(ResolveEntity(static_cast<TAbstractCodeEntity *>(unit)));
  ASSERT_NE(copy, unit);
  EXPECT_EQ(copy->GetFormObject(), form);
  EXPECT_EQ(copy->GetLoader(), nullptr);
  // The copy is the same unit, so it keeps the identifier where a newly constructed unit would get
  // its own.
  EXPECT_EQ(copy->GetGuid(), guid);
  TSemanticMap::EndTransaction();
  EXPECT_EQ(RecordBytes(*unit, true), record) << "neither object is streamed";
}

// Links to the target are cleared in the project unit and in the other units. The target's own
// entries lose their links too, although they point to a unit that stays; the link from User to
// Other is left alone.
TEST_F(Units, DetachUnitClearsOnlyLinksToThatUnit) {
  auto *programme = new TServerProgramme();
  programme->Reset("Demo");
  auto *target = NewUnit(programme, "Target");
  auto *other = NewUnit(programme, "Other");
  auto *user = NewUnit(programme, "User");
  for (TUnit *unit : {target, other, user})
    programme->GetUnits()->Add(unit, unit->GetNameSymbol());
  // Makes an entry with both name and link and returns it, so that the link can be looked at after
  // the detaching.
  auto uses = [](TUnit *holder, TUnit *unit) {
    auto *entry = new TUsedUnitReference(holder);
    entry->SetUnitName(unit->GetName());
    entry->SetUnit(unit);
    holder->GetUsedUnits()->Add(entry, entry->GetUnitNameSymbol());
    return entry;
  };
  // The project unit stands outside the unit list and its entry has to be reached all the same.
  auto *fromProject = uses(programme->GetProjectUnit(), target);
  auto *fromUser = uses(user, target);
  auto *toOther = uses(user, other);
  auto *targetUsesOther = uses(target, other);
  DetachUnit(programme, target);
  EXPECT_EQ(fromProject->GetUnit(), nullptr);
  EXPECT_EQ(fromUser->GetUnit(), nullptr);
  EXPECT_TRUE(SameEntity(toOther->GetUnit(), other));
  EXPECT_EQ(targetUsesOther->GetUnit(), nullptr);
}

// Entities answer the programme of their unit. Usage marks count only
// while the programme optimises; the generators' filter passes what is not
// a declaration and what is used.
TEST_F(Units, ProgrammeUsageAndTheUsedFilter) {
  auto *programme = new TServerProgramme();
  programme->Reset("Demo");
  auto *unit = NewUnit(programme, "Shapes");
  TBlock *block = unit->GetBlock();
  auto *used = new TConstant(block);
  auto *unused = new TConstant(block);
  unused->SetUsage(TDeclaration::Unused);
  auto *sortCompare = new TFunctionType(block);
  // Sort-compare types answer a usage of 3 and are held back by the filter whether the programme
  // optimises or not.
  sortCompare->SetListSortCompare(true);
  // It belongs to no programme, so nothing optimises and its Unused mark does not count: it
  // answers 2, as a used one does.
  auto *loose = new TConstant(nullptr);
  loose->SetUsage(TDeclaration::Unused);
  auto *statement = new TCompoundStatement(block);
  block->SetBody(statement);
  // The casts give the three pointers the one type that the braced list needs.
  for (TDeclaration *declaration : {static_cast<TDeclaration *>(used), static_cast<TDeclaration *>(unused),
                                    static_cast<TDeclaration *>(sortCompare)})
    block->GetConstants()->Add(declaration, 0);

  struct TCase {
    uint8_t Optimize;
    TCodeEntity *Entity;
    uint8_t Usage; // of a declaration
    bool Passes;
  };
  // The unused constant shows the switch at work: with optimise 1 it answers 0 and is skipped,
  // with optimise 0 it answers 2 and passes. The usage given for the statement is never compared,
  // since a statement is no declaration.
  const TCase cases[] = {
      {1, used, 2, true},       {1, unused, 0, false},      {1, sortCompare, 3, false},
      {1, loose, 2, true},      {1, statement, 0, true},    {0, unused, 2, true},
      {0, sortCompare, 3, false}, {0, used, 2, true},
  };
  EXPECT_EQ(static_cast<TCodeEntity *>(unit)->GetProgramme(), programme);
  EXPECT_EQ(static_cast<TCodeEntity *>(statement)->GetProgramme(), programme);
  EXPECT_EQ(static_cast<TCodeEntity *>(loose)->GetProgramme(), nullptr);
  for (const TCase &c : cases) {
    SCOPED_TRACE(std::string(c.Entity->GetClassName()) + " optimize " + std::to_string(c.Optimize));
    programme->SetOptimize(c.Optimize);
    if (auto *declaration = EntityAs<TDeclaration>(c.Entity)) {
      EXPECT_EQ(declaration->GetUsage(), c.Usage);
    }
    EXPECT_EQ(IsUsedFilter(c.Entity), c.Passes);
  }

  // As a traversal filter: the unused constant and the sort-compare type
  // are skipped, the rest of the block is offered.
  programme->SetOptimize(1);
  std::vector<TCodeEntity *> offered;
  block->ForEach([&](TCodeEntity *entity) { offered.push_back(entity); }, IsUsedFilter);
  // The order matters as well: the constants come before the body, and the block itself is offered
  // last, after its contents.
  EXPECT_EQ(offered, (std::vector<TCodeEntity *>{used, statement, block}));
}

// Every name an entity stores holds one reference on its symbol, and
// releasing the entities gives every reference back: the table's image,
// which carries the counts, is what it was before the entities existed.
TEST_F(Units, ReleaseGivesBackEveryNameReference) {
  const std::string longName(80, 'q');
  // Contains every name stored below, in the form in which it is stored: the unit made as
  // "Shapes.pas" keeps "shapes". A name left out would add a record to the table and the images
  // could not match.
  const std::vector<std::string> names = {"shapes", "Threshold", "Integer", "SysUtils", "Retry", "Other", longName};
  for (const std::string &name : names)
    FSymbols->Intern(name); // the test's own reference, so no record is freed
  // The saved table is used as its fingerprint, so a single count that is one too high or too low
  // makes two images differ.
  auto image = [&] {
    rtl::TMemoryStream stream;
    FSymbols->SaveToStream(stream);
    return std::string(stream.Bytes());
  };
  const std::string before = image();

  auto *unit = NewUnit(nullptr, "Shapes.pas");
  TBlock *block = unit->GetBlock();
  auto *constant = new TConstant(block);
  constant->SetName("Threshold");
  constant->SetName("Threshold"); // interned anew, the old reference dropped
  auto *type = new TReference(constant);
  type->SetName("Integer");
  constant->SetTypeReference(type);
  block->GetConstants()->Add(constant, constant->GetNameSymbol());
  auto *label = new TLabelEntity(block);
  label->SetName("Other");
  // Interning gives the caller a reference and the setter takes another for the label, so the
  // caller's must be handed back on the next line. Replacing "Other" also has to drop the
  // reference on that name.
  label->SetNameSymbol(FSymbols->Intern("Retry"));
  FSymbols->ReleaseSymbol(label->GetNameSymbol()); // the label holds its own
  block->GetLabels()->Add(label, label->GetNameSymbol());
  auto *variable = new TVariable(block);
  variable->SetName(longName);
  block->GetVariables()->Add(variable, variable->GetNameSymbol());
  auto *uses = new TUsedUnitReference(unit);
  uses->SetUnitName("SysUtils");
  unit->GetUsedUnits()->Add(uses, uses->GetUnitNameSymbol());
  // Makes sure the image reacts to the references at all; otherwise the comparison at the end
  // would prove nothing.
  ASSERT_NE(image(), before);

  // Made and released inside a transaction as well.
  ASSERT_TRUE(FMap->BeginTransaction(TTransactionKind::Write));
  auto *scratch = new TLabelEntity(nullptr);
  scratch->SetName("Threshold");
  ReleaseEntity(scratch);
  TSemanticMap::EndTransaction();

  // Releasing the unit has to take along its block, the declarations and labels in it, the type
  // reference and the uses entry, because nothing else releases them before the last image is
  // taken.
  ReleaseEntity(unit);
  EXPECT_EQ(image(), before);
  EXPECT_EQ(constant->GetNameSymbol(), 0u);
}

// The entries are not duplicated: both lists hold the same indexes. What the target held before is
// replaced, so the count is 2 and not 3.
TEST_F(Units, CopyEntityListSharesTheEntries) {
  auto *source = new TNamedEntityList();
  auto *a = new TLabelEntity(nullptr);
  auto *b = new TLabelEntity(nullptr);
  source->Add(a, 0);
  source->Add(b, 0);
  auto *target = new TCodeEntityList();
  target->Add(new TLabelEntity(nullptr));
  CopyEntityList(source, target);
  ASSERT_EQ(target->GetCount(), 2);
  EXPECT_EQ(target->GetItemIndex(0), a->GetIndex());
  EXPECT_EQ(target->GetItemIndex(1), b->GetIndex());
  // Copying a list onto itself must keep its entries, which emptying the target before reading the
  // source would lose.
  CopyEntityList(target, target);
  EXPECT_EQ(target->GetCount(), 2);
}

// What the map reader checks of loaded indexes, over the current context.
class TContextCheck : public TIndexCheck {
public:
  // Index 0 is an empty link and fits every kind. For the others the order of the tests matters:
  // the range is checked before the slot is read, and the slot must be in use before its object is
  // asked for its kind.
  bool Refers(int32_t index, TEntityKind kind) const override {
    TSemanticMapContext *context = CurrentSemanticMapContext();
    if (index == 0)
      return true;
    return index > 0 && index < context->Count() && !context->IsFree(index) &&
           SemanticMapSlotObject(context->Slots()[index])->IsKindOf(kind);
  }
};

// Links typed by a base class still name their real class to the reader.
TEST_F(Units, LoadCheckRefusesLinksToTheWrongClass) {
  auto *programme = new TServerProgramme();
  auto *unit = NewUnit(programme, "Shapes");
  auto *header = new TFunctionHeader(unit->GetBlock());
  TFunctionBody *body = header->CreateBody();
  auto *stranger = new TLabelEntity(nullptr);
  const TContextCheck check;
  // The same checks pass before the links are changed, so the later refusals can only come from
  // the two new links.
  EXPECT_TRUE(unit->IndexesValid(check));
  EXPECT_TRUE(body->IndexesValid(check));
  // The setters accept any entity of the base class, so a label gets in without a compiler error.
  // Its index is in range and in use, and only the comparison of kinds can refuse it.
  unit->SetProgramme(stranger);
  body->SetDeclaringHeader(stranger);
  EXPECT_FALSE(unit->IndexesValid(check));
  EXPECT_FALSE(body->IndexesValid(check));
}

// A map whose programmes the hooks make.
class ProgrammeMap : public MapFileFixture {
protected:
  // The open map is set to null before the new one is assigned, because the assignment destroys
  // the old map and nothing may still refer to it then. The symbol table stays with the fixture
  // and is only lent to the map.
  void SetUp() override {
    MapFileFixture::SetUp();
    SetOpenSemanticMap(nullptr);
    FMap = std::make_unique<TSemanticMap>(ProgrammeHooks("Demo"), FSymbols.get());
    SetOpenSemanticMap(FMap.get());
  }
};

// The second round runs on the primary that the reset at the end of the first has made, which
// shows that the hooks are called again and not just once for the map.
TEST_F(ProgrammeMap, HooksMakeBothProgrammesOfEveryNewPrimary) {
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    // Fetched again in every round, as the programmes of the round before do not outlast the
    // reset.
    auto *server = static_cast<TProgramme *>(FMap->GetServerProgramme());
    auto *browser = static_cast<TProgramme *>(FMap->GetBrowserProgramme());
    ASSERT_NE(server, nullptr);
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(server->GetTag(), TServerProgramme::ClassTag);
    EXPECT_EQ(browser->GetTag(), TBrowserProgramme::ClassTag);
    EXPECT_TRUE(server->IsServerSide());
    EXPECT_FALSE(browser->IsServerSide());
    EXPECT_EQ(server->GetProjectUnit()->GetName(), "demo");
    // Both project units are called "demo" but are separate entities, one for each side.
    EXPECT_FALSE(SameEntity(server->GetProjectUnit(), browser->GetProjectUnit()));
    FMap->Reset();
  }
}

// The unit holds a uses entry, a statement, a description and a function with header and body, so
// that owned entities, links and texts all pass through the file.
TEST_F(ProgrammeMap, ProgrammesWithUnitsSurviveTheMapFile) {
  auto *server = static_cast<TProgramme *>(FMap->GetServerProgramme());
  auto *unit = NewUnit(server, "Shapes");
  server->GetUnits()->Add(unit, unit->GetNameSymbol());
  auto *uses = new TUsedUnitReference(unit);
  uses->SetUnitName("System");
  unit->GetUsedUnits()->Add(uses, uses->GetUnitNameSymbol());
  unit->SetInitialization(new TCompoundStatement(unit));
  unit->SetItemDescription("Shapes module");
  auto *header = new TFunctionHeader(unit->GetBlock());
  header->SetName("Area");
  header->CreateBody();
  unit->GetBlock()->GetFunctions()->Add(header, header->GetNameSymbol());
  ExpectRoundTrip();
  // Asked from the map again, since the programme to be checked is the one read from the file and
  // not the one built above.
  auto *loaded = static_cast<TProgramme *>(FMap->GetServerProgramme());
  ASSERT_EQ(EntityListCount(loaded->GetUnits()), 1);
  EXPECT_EQ(loaded->GetUnits()->Item<TUnit>(0)->GetItemDescription(), "Shapes module");
}

} // namespace
} // namespace bravel::compiler::model::test
