// Blocks, function bodies, function headers and exports entries: records,
// creation values, body ownership, overloads and traversal order.
#include "compiler/model/BlockEntities.h"

#include "StructureRecords.h"

#include <functional>
#include <string>
#include <vector>

namespace bravel::compiler::model::test {
namespace {

using Blocks = MapFixture;

// Each case builds an entity under parent and spells out in own the bytes that its class adds
// after the base level's. The indexes come from the getters of the entity just built, so a case
// pins the order and width of the fields and not particular index values. A field added, dropped
// or moved in the record must be changed here too.
TEST_F(Blocks, RecordsWriteTheirFieldsInOrderAfterTheirBase) {
  ExpectOwnParts({
      {"new block: eight lists, no statement part", 76, CodeOnlyLevel,
       [](TCodeEntity *parent, std::string &own) {
         auto *block = new TBlock(parent);
         own = Index(block->GetTypes()) + Index(block->GetConstants()) + Index(block->GetForwardTypes()) +
               Index(block->GetVariables()) + Index(block->GetLabels()) + Index(block->GetExports()) +
               Index(block->GetFunctionDeclarations()) + Index(block->GetFunctions()) + Le32(0);
         // The expected text takes its indexes from the same block, so the comparison alone says
         // little about a list that was not created. Each of the eight words must therefore be
         // nonzero: word 3, the variables list, is bytes 12 to 15. The ninth word, the statements,
         // is left out because it is 0 in a new block.
         for (size_t word = 0; word < 8; ++word)
           EXPECT_NE(own.substr(word * 4, 4), Le32(0)) << "list " << word;
         return block;
       }},
      {"block with statements", 76, CodeOnlyLevel,
       [](TCodeEntity *parent, std::string &own) {
         auto *block = new TBlock(parent);
         auto *statements = new TCompoundStatement(block);
         // This fills the ninth word, which the case before expects as 0; the eight words of the
         // lists keep their places.
         block->SetBody(statements);
         own = Index(block->GetTypes()) + Index(block->GetConstants()) + Index(block->GetForwardTypes()) +
               Index(block->GetVariables()) + Index(block->GetLabels()) + Index(block->GetExports()) +
               Index(block->GetFunctionDeclarations()) + Index(block->GetFunctions()) + Index(statements);
         return block;
       }},
      {"body: implementing header, declaring header, block", 77, CodeOnlyLevel,
       [](TCodeEntity *parent, std::string &own) {
         auto *implementation = new TFunctionHeader(parent);
         auto *declaration = new TFunctionHeader(parent);
         // The body is made first because attaching the declaring header is recorded in it: the
         // second word of the body's record is that header's index.
         TFunctionBody *body = implementation->CreateBody();
         implementation->AttachDeclaringHeader(declaration);
         own = Index(implementation) + Index(declaration) + Index(body->GetBlock());
         return body;
       }},
      {"header: seven words, the class-method byte, the JavaScript lines", 78, TypeOrContainerLevel,
       [](TCodeEntity *parent, std::string &own) {
         auto *first = new TFunctionHeader(parent);
         auto *header = new TFunctionHeader(parent);
         auto *later = new TFunctionHeader(parent);
         TFunctionBody *body = header->CreateBody();
         // Both overload fields have to be filled at once. The header first gets a list of its own
         // by taking later, and then becomes an overload of first, which sets its link back.
         header->AddOverload(later);
         first->AddOverload(header);
         auto *owner = Ref(header, "TShape");
         header->SetOwnerReferenceField(owner);
         // The bits are added to the old value because AddOverload has already set fdOverload. A
         // plain assignment would lose it, and the expected word holds all three bits.
         header->SetDirectivesField(header->GetDirectivesField() | fdVirtual | fdJavaScript);
         header->SetClassMethodField(1);
         auto *code = new TCodeEntityStrings(header);
         header->SetJavaScriptCodeField(code);
         // Seven words of 4 bytes, one byte and a last index make 33 bytes, so the index after the
         // byte starts at offset 29 of this part, off any 4-byte boundary.
         own = Index(body) + Index(header->GetOverloadsField()) + Index(first) + Index(owner) +
               Index(header->GetParametersField()) + Index(header->GetFunctionTypeField()) +
               Le32(fdVirtual | fdJavaScript | fdOverload) + "\x01" + Index(code);
         return header;
       }},
      {"new header: no JavaScript list writes 0 after the class-method byte", 78, TypeOrContainerLevel,
       [](TCodeEntity *parent, std::string &own) {
         auto *header = new TFunctionHeader(parent);
         // The parameter list and the procedural type exist from creation, so their two words are
         // indexes while the other five are 0. The zero byte is built with a count because the
         // literal "\0" would append nothing.
         own = Le32(0) + Le32(0) + Le32(0) + Le32(0) + Index(header->GetParametersField()) +
               Index(header->GetFunctionTypeField()) + Le32(0) + std::string(1, '\0') + Le32(0);
         return header;
       }},
      {"exports entry without a name: two zero lengths, routine, number", 79, CodeOnlyLevel,
       [](TCodeEntity *parent, std::string &own) {
         auto *entry = new TExportsClauseEntry(parent);
         auto *routine = Ref(entry, "Scale");
         entry->SetRoutine(routine);
         // The two low bytes differ so that the byte order shows: 0x0201 is written as 01 02 00
         // 00.
         entry->SetSequenceNumber(0x0201);
         own = Le32(0) + Le32(0) + Index(routine) + Le32(0x0201);
         return entry;
       }},
      {"exports entry with a name: the text's length and bytes", 79, CodeOnlyLevel,
       [](TCodeEntity *parent, std::string &own) {
         auto *entry = new TExportsClauseEntry(parent);
         entry->SetExportName("Scale2");
         own = Le32(0) + Le32(6) + "Scale2" + Le32(0) + Le32(0);
         return entry;
       }},
      {"exports entry: a text stops at its first zero byte", 79, CodeOnlyLevel,
       [](TCodeEntity *parent, std::string &own) {
         auto *entry = new TExportsClauseEntry(parent);
         // The length 5 is given because a string made from the bare literal would already end at
         // "ab". The setter gets all five bytes, and the record still holds length 2 and no trace
         // of "cd".
         entry->SetExportName(std::string("ab\0cd", 5));
         own = Le32(0) + Le32(2) + "ab" + Le32(0) + Le32(0);
         return entry;
       }},
  });
}

// A header makes its parameter list and procedural type itself, while a body and its ownership
// come later through CreateBody or AttachDeclaringHeader.
TEST_F(Blocks, NewHeaderHasItsOwnProceduralType) {
  auto *header = new TFunctionHeader(nullptr, true, true);
  EXPECT_EQ(header->GetFunctionKind(), TFunctionKind::Function);
  EXPECT_EQ(header->GetVisibility(), 0);
  EXPECT_EQ(header->GetBodyField(), nullptr);
  EXPECT_FALSE(header->OwnsBodyField());
  EXPECT_EQ(EntityListCount(header->GetParametersField()), 0);
  TFunctionType *type = header->GetFunctionTypeField();
  ASSERT_NE(type, nullptr);
  EXPECT_TRUE(SameEntity(type->GetHeader(), header));
  // The link from the type back to its header does not own. The walk goes from a header into its
  // type, so an owning link back would close a circle.
  EXPECT_FALSE(type->OwnsHeader());
  EXPECT_EQ(type->GetFlags() & (TCodeEntity::ImplicitFlag | TCodeEntity::PublicFlag),
            TCodeEntity::ImplicitFlag | TCodeEntity::PublicFlag);
  header->SetFunctionKind(TFunctionKind::Procedure);
  header->SetVisibility(3);
  EXPECT_EQ(header->GetFunctionKind(), TFunctionKind::Procedure);
  EXPECT_EQ(header->GetVisibility(), 3);
  // Kind, visibility and the ownership of the type reference are bits of one word, so a setter
  // that wrote the whole word would drop the ownership without a sign.
  EXPECT_TRUE(header->OwnsTypeReference()) << "the kind and visibility bits leave bit 20 alone";
}

// A declared routine with a separate implementation: the declaring header
// links the body, only the implementing header walks into it.
TEST_F(Blocks, OnlyTheImplementingHeaderEntersTheBody) {
  auto *declared = Named(new TFunctionHeader(nullptr), "Run");
  auto *implementation = Named(new TFunctionHeader(nullptr), "Run");
  TFunctionBody *body = implementation->CreateBody();
  // The statement part gives the body something to show: a walk that enters it lists
  // CompoundStatement and Block, and one that stays out does not.
  body->GetBlock()->SetBody(new TCompoundStatement(body->GetBlock()));
  implementation->AttachDeclaringHeader(declared);

  // Two headers now point to one body and one of them owns it. If both did, the body would be
  // walked from both and released twice.
  EXPECT_TRUE(SameEntity(declared->GetBodyField(), body));
  EXPECT_FALSE(declared->OwnsBodyField());
  EXPECT_TRUE(implementation->OwnsBodyField());
  EXPECT_TRUE(SameEntity(body->GetImplementingHeader(), implementation));
  EXPECT_TRUE(SameEntity(body->GetDeclaringHeader(), declared));
  // The header's own part begins at TypeOrContainerLevel and its first word is the body, so the
  // declaring header streams the index although it does not own the body.
  EXPECT_EQ(RecordBytes(*declared, false).substr(TypeOrContainerLevel, 4), Index(body)) << "the link is streamed";
  EXPECT_EQ(StructureWalk(declared), "FunctionType Run");
  EXPECT_EQ(StructureWalk(implementation), "CompoundStatement Block FunctionBody FunctionType Run");

  auto *alone = Named(new TFunctionHeader(nullptr), "Alone");
  TFunctionBody *own = alone->CreateBody();
  // Without a separate declaration the header stands in for it, so code that asks a body for its
  // declaring header gets one in this case too.
  alone->AttachDeclaringHeader(nullptr);
  EXPECT_TRUE(SameEntity(own->GetDeclaringHeader(), alone));

  // Releasing the declaring header leaves the implementation's body alone.
  const int32_t bodyIndex = body->GetIndex();
  // The order matters: the declaring header goes first to show that its link frees nothing, then
  // the owner takes the body with it. The index was saved beforehand because the body pointer is
  // of no use after the second release.
  ReleaseEntity(declared);
  EXPECT_FALSE(CurrentSemanticMapContext()->IsFree(bodyIndex));
  ReleaseEntity(implementation);
  EXPECT_TRUE(CurrentSemanticMapContext()->IsFree(bodyIndex));
}

// The first header collects the later ones in its overload list, and each later one links back to
// it. The block lists all three as well, which is why the walk meets the later two twice.
TEST_F(Blocks, OverloadsAreListedByTheFirstHeaderAndWalkedTwiceFromTheBlock) {
  auto *block = new TBlock(nullptr);
  TFunctionHeader *headers[3];
  for (int i = 0; i < 3; ++i) {
    headers[i] = Named(new TFunctionHeader(block), "Scale");
    // The three headers share a name, so the type references A, B and C are what tells them apart
    // in the walk.
    headers[i]->SetTypeReference(Ref(headers[i], i == 0 ? "A" : i == 1 ? "B" : "C"));
    AddNamed(block->GetFunctions(), headers[i]);
  }
  headers[0]->AddOverload(headers[1]);
  headers[0]->AddOverload(headers[2]);
  ASSERT_EQ(EntityListCount(headers[0]->GetOverloadsField()), 2);
  EXPECT_TRUE(SameEntity(headers[0]->GetOverloadsField()->GetItem(0), headers[1]));
  EXPECT_TRUE(SameEntity(headers[0]->GetOverloadsField()->GetItem(1), headers[2]));
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(headers[i]->GetDirectivesField() & fdOverload);
    EXPECT_EQ(headers[i]->GetOverloadedHeaderField(), i == 0 ? nullptr : headers[0]);
    if (i > 0) {
      EXPECT_EQ(headers[i]->GetOverloadsField(), nullptr);
    }
  }
  // The first header gives ^A, then its overloads with ^B and ^C, then its own FunctionType and
  // Scale. The block's list then brings the other two again: five times Scale for three headers. A
  // visitor that counts or changes headers has to allow for this.
  EXPECT_EQ(StructureWalk(block), "^A ^B FunctionType Scale ^C FunctionType Scale FunctionType Scale "
                         "^B FunctionType Scale ^C FunctionType Scale Block");

  // The overload list goes with the first header, the overloads stay.
  const int32_t listIndex = headers[0]->GetOverloadsFieldIndex();
  const int32_t laterIndex = headers[1]->GetIndex();
  // The header owns the list but not its entries. The overloads must survive because the block's
  // function list still holds them.
  ReleaseEntity(headers[0]);
  EXPECT_TRUE(CurrentSemanticMapContext()->IsFree(listIndex));
  EXPECT_FALSE(CurrentSemanticMapContext()->IsFree(laterIndex));
}

// An implementation of a declared routine passes the overload on to the
// declaring header.
TEST_F(Blocks, AddOverloadOnAnImplementationGoesToItsDeclaration) {
  auto *declared = Named(new TFunctionHeader(nullptr), "Scale");
  auto *implementation = Named(new TFunctionHeader(nullptr), "Scale");
  implementation->CreateBody();
  implementation->AttachDeclaringHeader(declared);
  auto *later = Named(new TFunctionHeader(nullptr), "Scale");
  // The call is made on the implementation, yet the list grows on the declaring header and later
  // links back to that one. Overloads are thus found in one place whichever header the parser has
  // at hand.
  implementation->AddOverload(later);
  EXPECT_EQ(implementation->GetOverloadsField(), nullptr);
  ASSERT_EQ(EntityListCount(declared->GetOverloadsField()), 1);
  EXPECT_TRUE(SameEntity(later->GetOverloadedHeaderField(), declared));
}

// The lists are filled in the reverse of the walk order and the statements are set before them, so
// the expected text can come only from the order of the fields. Labels serve as entries because a
// label adds just its name to the walk.
TEST_F(Blocks, BlockWalksListByListThenItsStatements) {
  auto *block = new TBlock(nullptr);
  block->SetBody(new TCompoundStatement(block));
  AddNamed(block->GetFunctions(), Named(new TLabelEntity(block), "inFunctions"));
  AddNamed(block->GetFunctionDeclarations(), Named(new TLabelEntity(block), "inDeclarations"));
  auto *entry = new TExportsClauseEntry(block);
  entry->SetRoutine(Ref(entry, "exported"));
  block->GetExports()->Add(entry, 0);
  AddNamed(block->GetLabels(), Named(new TLabelEntity(block), "inLabels"));
  AddNamed(block->GetVariables(), Named(new TLabelEntity(block), "inVariables"));
  AddNamed(block->GetForwardTypes(), Named(new TLabelEntity(block), "inForwardTypes"));
  AddNamed(block->GetConstants(), Named(new TLabelEntity(block), "inConstants"));
  AddNamed(block->GetTypes(), Named(new TLabelEntity(block), "inTypes"));
  EXPECT_EQ(StructureWalk(block), "inTypes inConstants inForwardTypes inVariables inLabels ^exported ExportsClauseEntry "
                         "inDeclarations inFunctions CompoundStatement Block");
}

// Inside a transaction a changed entity resolves to a new version, so the pointer that
// ResolveEntity answers shows whether the setter wrote. Names elsewhere ignore case, but "SCALE"
// must count as a change here because the export name is kept as spelled. Ending the transaction
// brings "Scale" back.
TEST_F(Blocks, ExportNameSetterComparesExactly) {
  auto *entry = new TExportsClauseEntry(nullptr);
  entry->SetExportName("Scale");
  ASSERT_TRUE(FMap->BeginTransaction(TTransactionKind::None));
  entry->SetExportName("Scale");
  EXPECT_EQ(ResolveEntity(static_cast<TAbstractCodeEntity *>(entry)), entry) << "the same text changes nothing";
  entry->SetExportName("SCALE");
  EXPECT_NE(ResolveEntity(static_cast<TAbstractCodeEntity *>(entry)), entry);
  EXPECT_EQ(entry->GetExportName(), "SCALE");
  TSemanticMap::EndTransaction();
  EXPECT_EQ(entry->GetExportName(), "Scale");
}

TEST_F(Blocks, ShortTextRaisesReadError) {
  auto *entry = new TExportsClauseEntry(nullptr);
  entry->SetExportName("Scale");
  // After the text come the routine and the number, 4 bytes each. Cutting 12 bytes removes both
  // and four letters more, so the length still says 5 while just "S" is left. The other record
  // ends in a length with the sign bit set, -2147483648 when read as a signed number.
  std::string record = RecordBytes(*entry, false);
  for (const std::string &damaged : {record.substr(0, record.size() - 12),        // text cut short
                                     record.substr(0, 24) + Le32(0x80000000u)}) { // negative length
    rtl::TStringStream stream(damaged);
    // Each damaged record is read into a fresh entity, and the unique_ptr frees it after the
    // exception.
    std::unique_ptr<TAbstractCodeEntity> empty(CreateEntityForTag(TExportsClauseEntry::ClassTag));
    EXPECT_THROW(empty->ReadFromStream(stream), rtl::EReadError);
  }
}

} // namespace
} // namespace bravel::compiler::model::test
