// Serialisation methods, web-method entry code and typed list units of
// server units.
#include "compiler/codegen/JsTypes.h"
#include "compiler/codegen/Messages.h"
#include "compiler/codegen/PascalCodeGenerator.h"

#include "compiler/model/BlockEntities.h"
#include "compiler/model/ClassEntities.h"
#include "compiler/model/ContainerEntities.h"
#include "compiler/model/Diagnostics.h"
#include "compiler/model/TypeEntities.h"
#include "compiler/model/UnitEntities.h"
#include "compiler/model/SerialiserFragments.h"
#include "compiler/model/TypeChecker.h"
#include "foundation/SystemNames.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <filesystem>
#include <utility>

namespace bravel::compiler::codegen {

using namespace model;

void TPascalCodeGenerator::MarkSerialisableTypes() {}

void TPascalCodeGenerator::MarkType(TTypeDeclaration *) {}

void TPascalCodeGenerator::WriteSerialisation(TUnit *) {}

void TPascalCodeGenerator::WriteWebMethodEntries(TUnit *) {}

namespace {

// Units the list template names itself.
bool TemplateUses(const std::string &lowerName) {
  for (const char *name : {"system", "sysutils", "classes", "typinfo", "fpjson", "rtserial", "rtwebmethod"})
    if (lowerName == name)
      return true;
  return false;
}

bool DeclaresAbstractList(const TUnit *unit) {
  const TBlock *block = unit ? unit->GetBlock() : nullptr;
  if (!block)
    return false;
  for (const TNamedEntityList *list : {block->GetTypes(), block->GetForwardTypes()})
    for (int32_t i = 0; i < EntityListCount(list); ++i)
      if (const auto *type = EntityAs<TDeclaration>(list->GetItem(i)); type && rtl::SameText(type->GetName(), "tabstractlist"))
        return true;
  return false;
}

} // namespace

std::vector<std::string> ComparisonLines(TTypeDeclaration *type, const std::string &a, const std::string &b) {
  std::vector<std::string> lines;
  if (auto *record = EntityAs<TRecordDeclaration>(type)) {
    std::vector<TRecordField *> fields;
    if (TRecordFieldSection *section = record->GetFieldSection())
      for (int32_t i = 0; i < EntityListCount(section->GetFields()); ++i)
        if (auto *field = EntityAs<TRecordField>(section->GetFields()->GetItem(i)))
          fields.push_back(field);
    std::stable_sort(fields.begin(), fields.end(), [](const TRecordField *x, const TRecordField *y) {
      return x->GetSequenceNumber() < y->GetSequenceNumber();
    });
    for (TRecordField *field : fields) {
      TTypeDeclaration *fieldType = DeclaredType(field);
      if (!fieldType)
        continue;
      const std::string name = PascalIdentifier(field->GetTargetName(false, false));
      for (std::string &line : ComparisonLines(fieldType, a + "." + name, b + "." + name))
        lines.push_back(std::move(line));
    }
    return lines;
  }
  lines.push_back("    If " + a + " <> " + b + " Then Exit;");
  return lines;
}

bool TPascalCodeGenerator::WriteListUnit(TDynaListTypeDeclaration *list) {
  TTypeDeclaration *element = BaseType(list->GetElementType());
  if (!element)
    return false;
  const std::string elementName = element->GetTargetName(false, false);
  const std::string e = element->IsExternal() ? elementName : PascalIdentifier(elementName);
  const std::string key = rtl::LowerCase(elementName);
  if (FListElementTypes.count(key))
    return false;
  FListElementTypes.insert(key);
  const std::string unitName = foundation::MakeSystemName("_" + elementName + "ListUnit", false, -1);
  const std::string fileName =
      (std::filesystem::path(FOptions.OutputFolder) / (rtl::LowerCase(unitName) + ".pas")).string();
  TUnit *declaring = list->GetUnit();
  TUnit *elementUnit = element->GetUnit();
  std::error_code error;
  // Up to date while neither the list's unit nor its element's changed.
  if (std::filesystem::exists(fileName, error) && !(declaring && declaring->IsChanged()) &&
      !(elementUnit && elementUnit->IsChanged())) {
    FResult.Files.push_back(fileName);
    return false;
  }
  const std::string templateName = (std::filesystem::path(FOptions.FrameworkFolder) / "ListTemplate.tem").string();
  if (!std::filesystem::is_regular_file(templateName, error))
    throw TGeneratorError(FillIn(messages::FileNotFound, templateName), TCodeLocation());
  std::string templateText;
  try {
    templateText = rtl::ReadFileBytes(templateName);
  } catch (const rtl::Exception &) {
    throw TGeneratorError(FillIn(messages::FileNotFound, templateName), TCodeLocation());
  }

  auto *asClass = EntityAs<TClassDeclaration>(element);
  auto *asRecord = EntityAs<TRecordDeclaration>(element);
  const bool enumeration = element->Is<TEnumeratedTypeDeclaration>() && !TTypeChecker::IsBoolean(element);
  std::string memberUnit;
  if (elementUnit && !rtl::SameText(elementUnit->GetName(), "System") && !DeclaresAbstractList(elementUnit)) {
    std::string name = elementUnit->IsExternal() ? element->GetExternalName() : elementUnit->GetTargetName(false, false);
    name = rtl::LowerCase(name);
    if (!name.empty() && !TemplateUses(name))
      memberUnit = name + ",";
  }
  const std::string write = GetSerializerWriteMethod(element), read = GetSerializerReadMethod(element);
  const bool json = IsSerializableType(element);
  std::string serializeJson, deserializeJson, serialize, deserialize = "Begin";
  if (json) {
    serializeJson = rtl::SameText(element->GetName(), "LongWord")
                        ? "JSONList.Add(Int64(FList[Index]));"
                        : "JSONList.Add(" + GetJSONWriteExpression(element, "FList[Index]") + ");";
    deserializeJson = GetJSONReadStatement(element, "FList[Index]", "JSONObject");
  }
  if (!write.empty()) {
    if (asClass)
      serialize = "If TObject(Items[Index]) Is TSerializable Then TSerializable(Items[Index]).Serialize(Serializer);";
    else if (enumeration)
      serialize = "Serializer.WriteString(Name, TypInfo.GetEnumName(TypeInfo(" + e + "), Ord(FList[Index])));";
    else
      serialize = " Serializer." + write + "(Name,Items[Index]);";
  }
  if (!read.empty()) {
    if (asClass)
      deserialize = "Begin\r\n    If TObject(Items[Index]) Is TSerializable Then "
                    "TSerializable(Items[Index]).Deserialize(Serializer);";
    else if (enumeration)
      deserialize = "Var _S : String;\r\nBegin\r\n    Serializer.ReadString(Name, _S);\r\nfList[Index] := " + e +
                    "(TypInfo.GetEnumValue(TypeInfo(" + e + "), _S));";
    else
      deserialize = "Begin\r\n    Serializer." + read + "(Name,fList[Index]);";
  }
  const std::pair<const char *, std::string> values[] = {
      {"$UNITNAME", unitName},
      {"$NULLMEMBER", asRecord ? ":" + e + "=" + element->GetServerDefault(false) : "=" + element->GetServerDefault(false)},
      {"$LISTMEMBER", e},
      {"$MEMBERTYPEUNIT", memberUnit},
      {"$SORTFUNCTIONTYPE", foundation::MakeSystemName("_" + elementName + "ListSortCompare", false, -1)},
      {"$CREATENEWITEM", asClass ? "If MemberClass <> Nil Then Add(" + e + "(_AutoConstruct(MemberClass))) Else Add(_AutoConstruct(" +
                                       e + "));"
                                 : std::string("Count := Count + 1;")},
      {"$LISTNAME", foundation::MakeSystemName("_" + elementName + "List", false, -1)},
      {"$SERIALIZEITEMJSON", serializeJson},
      {"$DESERIALIZEITEMJSON", deserializeJson},
      {"$SERIALIZEITEM", serialize},
      {"$DESERIALIZEITEM", deserialize},
      {"$MEMBERCLASS", asClass || element->Is<TDynaListTypeDeclaration>() ? e : std::string("Nil")},
      {"$CLEARITEMS", asClass ? "If FreeOnClear And (MemberClass <> Nil) Then For i := 0 To Count - 1 Do TObject(Items[i]).Free;"
                              : std::string()},
  };
  Reset();
  auto line = [this](const std::string &text) {
    WriteText(text, FLineBreaking);
  };
  size_t start = 0;
  while (start <= templateText.size()) {
    size_t end = templateText.find('\n', start);
    const bool last = end == std::string::npos;
    std::string text = templateText.substr(start, last ? std::string::npos : end - start);
    if (!text.empty() && text.back() == '\r')
      text.pop_back();
    start = last ? templateText.size() + 1 : end + 1;
    if (last && text.empty())
      break;
    if (rtl::UpperCase(text).find("$COMPARISON") != std::string::npos) {
      line("    Result:=False;");
      for (const std::string &comparison : ComparisonLines(element, "Item1", "Item2"))
        line(comparison);
      line("    Result:=True;");
      continue;
    }
    // Until a pass changes nothing: the first placeholder found, in the
    // order above, has its first occurrence replaced.
    for (int pass = 0; pass < 64; ++pass) {
      const std::string upper = rtl::UpperCase(text);
      bool replaced = false;
      for (const auto &[placeholder, value] : values) {
        const size_t at = upper.find(placeholder);
        if (at == std::string::npos)
          continue;
        text.replace(at, std::string_view(placeholder).size(), value);
        replaced = true;
        break;
      }
      if (!replaced)
        break;
    }
    line(text);
  }
  return Save(fileName, false);
}

} // namespace bravel::compiler::codegen
