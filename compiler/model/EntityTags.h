// The class tags that lead every entity record of a map file.
#pragma once

#include <cstdint>

namespace bravel::compiler::model {

// Tags are written into stored files: never renumber. The abstract classes
// own a tag that is never written; a reader rejects it like an unknown one.
// 0 marks a free slot in a map file.
enum class TEntityTag : uint8_t {
  FreeSlot = 0,
  AbstractCodeEntity = 1, // abstract
  CodeEntityStrings = 2,
  AbstractCodeEntityList = 3, // abstract
  CodeEntityList = 4,
  NamedEntityList = 5,
  CodeEntity = 6, // abstract
  Operator = 7,
  Reference = 8,
  Expression = 9,
  ConstantArray = 10,
  ConstantRecord = 11,
  ConstantExpression = 12,
  Statement = 13, // abstract
  CompoundStatement = 14,
  RaiseStatement = 15,
  GotoStatement = 16,
  BreakStatement = 17,
  ContinueStatement = 18,
  Assignment = 19,
  ReturnStatement = 20,
  FunctionCall = 21,
  ControlStatement = 22, // abstract
  With = 23,
  While = 24,
  DoUntil = 25,
  DoWhile = 26,
  Repeat = 27,
  For = 28,
  If = 29,
  CaseLabel = 30,
  CaseSelector = 31,
  Case = 32,
  OnException = 33,
  TryStatement = 34,
  ASMStatement = 35,
  Description = 36,
  Declaration = 37, // abstract
  SetElement = 38,
  SetConstructor = 39,
  LabelEntity = 40,
  TypeDeclaration = 41, // abstract
  PrimitiveType = 42,
  ClassRefType = 43,
  SubRangeType = 44,
  TypeAssignmentDeclaration = 45,
  EnumeratedTypeValue = 46,
  EnumeratedTypeDeclaration = 47,
  ListType = 48, // abstract
  SetConstructorType = 49,
  SetTypeDeclaration = 50,
  ArrayTypeDeclaration = 51,
  DynaListTypeDeclaration = 52,
  FileTypeDeclaration = 53,
  PointerTypeDeclaration = 54,
  FunctionType = 55,
  RecordVariant = 56,
  RecordFieldSection = 57,
  RecordDeclaration = 58,
  ForwardRecordDeclaration = 59,
  InterfaceDeclaration = 60,
  ClassDeclaration = 61,
  ForwardClassDeclaration = 62,
  ForwardInterfaceDeclaration = 63,
  VariantType = 64,
  ArrayPropertyType = 65,
  ContainerDeclaration = 66, // abstract
  Constant = 67,
  LocalizableConstant = 68,
  Variable = 69,
  RecordField = 70,
  Property = 71,
  Field = 72,
  FunctionParameter = 73,
  PropertyParameter = 74,
  ListMember = 75,
  Block = 76,
  FunctionBody = 77,
  FunctionHeader = 78,
  ExportsClauseEntry = 79,
  UsedUnitReference = 80,
  Unit = 81,
  Programme = 82, // abstract
  ServerProgramme = 83,
  BrowserProgramme = 84,
  LastTag = BrowserProgramme,
};

} // namespace bravel::compiler::model
