// Records, interfaces, classes and forward declarations: their records,
// creation values, traversal order and the resolving of forward
// declarations.
#include "compiler/model/ClassEntities.h"

#include "StructureRecords.h"
#include "compiler/model/BlockEntities.h"

#include <functional>
#include <string>
#include <vector>

namespace bravel::compiler::model::test {
namespace {

using Structures = MapFixture;

// The expected bytes are put together from the built entity's own getters, so what is pinned is
// where each index and flag byte stands. Classes, records and interfaces place their flag byte
// differently, which makes the order here part of the stream format.
TEST_F(Structures, RecordsWriteTheirFieldsInOrderAfterTheirBase) {
  ExpectOwnParts({
      {"variant: case values, section", 56, CodeOnlyLevel,
       [](TCodeEntity *parent, std::string &own) {
         auto *variant = new TRecordVariant(parent);
         auto *section = new TRecordFieldSection(variant);
         // The list of case values comes with the variant, but a section has to be set; it follows
         // the list in the record.
         variant->SetFieldSection(section);
         own = Index(variant->GetCaseValues()) + Index(section);
         return variant;
       }},
      {"field section: fields, selector, variants", 57, CodeOnlyLevel,
       [](TCodeEntity *parent, std::string &own) {
         auto *section = new TRecordFieldSection(parent);
         auto *selector = new TRecordField(section);
         // The selector has a word of its own between the two lists and is not added to the
         // fields, so code that goes through GetFields alone does not meet it.
         section->SetSelectorField(selector);
         own = Index(section->GetFields()) + Index(selector) + Index(section->GetVariants());
         return section;
       }},
      {"record: section index first, packed byte last", 58, TypeOrContainerLevel,
       [](TCodeEntity *parent, std::string &own) {
         auto *record = new TRecordDeclaration(parent);
         auto *section = new TRecordFieldSection(record);
         record->SetFieldSection(section);
         record->SetPacked(true);
         own = Index(section) + "\x01";
         return record;
       }},
      {"new record: no section, not packed", 58, TypeOrContainerLevel,
       [](TCodeEntity *parent, std::string &own) {
         // Four zero bytes stand for the absent section and one for the packed flag.
         own = std::string(5, '\0');
         return new TRecordDeclaration(parent);
       }},
      {"forward record: the link", 59, TypeOrContainerLevel,
       [](TCodeEntity *parent, std::string &own) {
         auto *full = new TRecordDeclaration(parent);
         auto *forward = new TForwardRecordDeclaration(parent);
         forward->SetRecordDeclaration(full);
         // The forward record adds just the index of the full one, 4 bytes, and nothing of its
         // contents.
         own = Index(full);
         return forward;
       }},
      {"interface: four indexes, then the dispinterface byte", 60, TypeOrContainerLevel,
       [](TCodeEntity *parent, std::string &own) {
         auto *interface = new TInterfaceDeclaration(parent);
         auto *guid = new TExpression(interface);
         auto *ancestor = Ref(interface, "IUnknown");
         interface->SetGuid(guid);
         interface->SetAncestorReference(ancestor);
         interface->SetDispInterface(true);
         // Four indexes and the flag make 17 bytes, with the flag at offset 16.
         own = Index(guid) + Index(ancestor) + Index(interface->GetMethods()) + Index(interface->GetProperties()) +
               "\x01";
         return interface;
       }},
      {"new interface: no GUID, no ancestor, two lists", 60, TypeOrContainerLevel,
       [](TCodeEntity *parent, std::string &own) {
         auto *interface = new TInterfaceDeclaration(parent);
         // The expected text below reads the same two lists, so these checks are what demands that
         // the constructor really made them.
         EXPECT_NE(interface->GetMethodsIndex(), 0);
         EXPECT_NE(interface->GetPropertiesIndex(), 0);
         own = Le32(0) + Le32(0) + Index(interface->GetMethods()) + Index(interface->GetProperties()) +
               std::string(1, '\0');
         return interface;
       }},
      {"class: the object-type byte first, then four lists", 61, TypeOrContainerLevel,
       [](TCodeEntity *parent, std::string &own) {
         auto *cls = new TClassDeclaration(parent);
         cls->SetObjectType(true);
         // Here the flag stands before the lists, at offset 0, and the indexes start at offset 1.
         // Reading a class in the order of an interface would shift every index by one byte.
         own = "\x01" + Index(cls->GetFields()) + Index(cls->GetMethods()) + Index(cls->GetProperties()) +
               Index(cls->GetAncestors());
         return cls;
       }},
      {"forward class: the link", 62, TypeOrContainerLevel,
       [](TCodeEntity *parent, std::string &own) {
         auto *full = new TClassDeclaration(parent);
         auto *forward = new TForwardClassDeclaration(parent);
         forward->SetClassDeclaration(full);
         own = Index(full);
         return forward;
       }},
      {"forward interface: no link yet", 63, TypeOrContainerLevel,
       [](TCodeEntity *parent, std::string &own) {
         // An unresolved forward still writes its link, as 0, so the record keeps the same length
         // before and after resolving.
         own = Le32(0);
         return new TForwardInterfaceDeclaration(parent);
       }},
  });
}

// The walk names an entity after its children, and a reference is shown with "^". The cases hold
// functions and not finished entities, so that each structure is built inside the loop, under the
// trace that names it.
TEST_F(Structures, TraversalOrders) {
  struct Case {
    const char *What;
    std::function<TCodeEntity *()> Make;
    const char *Expected;
  };
  const std::vector<Case> cases = {
      {"class: fields, methods, properties, ancestors, then the class",
       [] {
         auto *cls = Named(new TClassDeclaration(nullptr), "TShape");
         // Added in the reverse of the walk order: the walk goes by list.
         cls->GetAncestors()->Add(Ref(cls, "TObject"), 0);
         auto *property = Named(new TProperty(cls), "Width");
         // The reader is a reference by name, so the walk shows ^FWidth under the property and
         // FWidth without the mark for the field itself.
         property->SetReader(Ref(property, "FWidth"));
         cls->GetProperties()->Add(property, property->GetNameSymbol());
         auto *method = Named(new TFunctionHeader(cls), "Area");
         cls->GetMethods()->Add(method, method->GetNameSymbol());
         auto *field = Named(new TField(cls), "FWidth");
         field->SetTypeReference(Ref(field, "Double"));
         cls->GetFields()->Add(field, field->GetNameSymbol());
         // The walk gives ^Double before FWidth, FunctionType before Area and ^FWidth before
         // Width, as each member follows its parts. The ancestor, added first, comes last before
         // the class.
         return cls;
       },
       "^Double FWidth FunctionType Area ^FWidth Width ^TObject TShape"},
      {"interface: GUID and ancestor before methods and properties",
       [] {
         auto *interface = Named(new TInterfaceDeclaration(nullptr), "IShape");
         auto *property = Named(new TProperty(interface), "Name");
         interface->GetProperties()->Add(property, property->GetNameSymbol());
         auto *method = Named(new TFunctionHeader(interface), "Draw");
         interface->GetMethods()->Add(method, method->GetNameSymbol());
         // Ancestor and GUID are set after the members but walked before them, the GUID first. A
         // class does the opposite and walks its ancestors after its members.
         interface->SetAncestorReference(Ref(interface, "IUnknown"));
         interface->SetGuid(new TExpression(interface));
         return interface;
       },
       "Expression ^IUnknown FunctionType Draw Name IShape"},
      {"record with a case part: fields, selector, each variant with its values and section",
       [] {
         auto *record = Named(new TRecordDeclaration(nullptr), "TValue");
         auto *section = new TRecordFieldSection(record);
         record->SetFieldSection(section);
         auto *variant = new TRecordVariant(section);
         // The case part nests: the variant gives its value, then the inner section with Number,
         // then itself. The expected text therefore names RecordFieldSection twice, first the
         // inner one and, after RecordVariant, the outer one.
         variant->GetCaseValues()->Add(new TExpression(variant));
         auto *inner = new TRecordFieldSection(variant);
         auto *number = Named(new TRecordField(inner), "Number");
         inner->GetFields()->Add(number, number->GetNameSymbol());
         variant->SetFieldSection(inner);
         section->GetVariants()->Add(variant);
         auto *kind = Named(new TRecordField(section), "Kind");
         kind->SetTypeReference(Ref(kind, "Byte"));
         // As the selector is not in the field list, Kind appears once, after the plain field Name
         // and before the variants.
         section->SetSelectorField(kind);
         auto *name = Named(new TRecordField(section), "Name");
         section->GetFields()->Add(name, name->GetNameSymbol());
         return record;
       },
       "Name ^Byte Kind Expression Number RecordFieldSection RecordVariant RecordFieldSection TValue"},
      {"forward class: never enters the full class",
       [] {
         auto *full = Named(new TClassDeclaration(nullptr), "TShape");
         auto *forward = Named(new TForwardClassDeclaration(nullptr), "TShapeForward");
         // The link is a plain pointer to the other declaration and not a reference entity, so the
         // walk shows neither TShape nor ^TShape. Entering it would visit the full class once more
         // for each forward.
         forward->SetClassDeclaration(full);
         return forward;
       },
       "TShapeForward"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.What);
    EXPECT_EQ(StructureWalk(c.Make()), c.Expected);
  }
}

// A forward starts without a link. ResolveForwardDeclaration looks among the block's forward types
// for one that matches the finished type in name and in kind, and sets the link there.
TEST_F(Structures, ForwardDeclarationsResolveByNameAndKind) {
  auto *block = new TBlock(nullptr);
  auto *forwardClass = Named(new TForwardClassDeclaration(block), "TShape");
  auto *forwardRecord = Named(new TForwardRecordDeclaration(block), "TPoint");
  auto *forwardInterface = Named(new TForwardInterfaceDeclaration(block), "IShape");
  // The element type is written out because three different pointer types in bare braces would
  // give the loop no common type.
  for (TDeclaration *forward : std::initializer_list<TDeclaration *>{forwardClass, forwardRecord, forwardInterface})
    block->GetForwardTypes()->Add(forward, forward->GetNameSymbol());

  auto *shape = Named(new TClassDeclaration(block), "tshape"); // names ignore case
  // This class has the name of the forward record but another kind. Matching by name alone would
  // link a record forward to a class.
  auto *pointAsClass = Named(new TClassDeclaration(block), "TPoint");
  auto *interface = Named(new TInterfaceDeclaration(block), "IShape");
  EXPECT_EQ(forwardClass->GetClassDeclaration(), nullptr) << "nil until the full class is finished";
  ResolveForwardDeclaration(block, shape);
  ResolveForwardDeclaration(block, pointAsClass);
  ResolveForwardDeclaration(block, interface);
  EXPECT_TRUE(SameEntity(forwardClass->GetClassDeclaration(), shape));
  EXPECT_EQ(forwardRecord->GetRecordDeclaration(), nullptr) << "a forward of another kind stays unresolved";
  EXPECT_TRUE(SameEntity(forwardInterface->GetInterfaceDeclaration(), interface));

  // Releasing the forward leaves the full class alone.
  const int32_t shapeIndex = shape->GetIndex();
  // The forward's link does not own, so the full class outlives it. The index is taken before the
  // release and checked afterwards against the map.
  ReleaseEntity(forwardClass);
  EXPECT_FALSE(CurrentSemanticMapContext()->IsFree(shapeIndex));
}

} // namespace
} // namespace bravel::compiler::model::test
