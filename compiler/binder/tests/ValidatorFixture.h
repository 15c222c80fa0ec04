// Loads units of the server or browser programme from memory, binds them as
// a programme binding does and runs the validator's entity walk over them,
// keeping what the validator reports.
#pragma once

#include "compiler/binder/Validator.h"
#include "compiler/binder/tests/BinderFixture.h"
#include "compiler/model/ExpressionTyping.h"

#include <string>
#include <vector>

namespace bravel::compiler::binder::test {

// The System unit the validator's tests bind against: the base types of
// every family the checks tell apart.
inline constexpr const char *ValidatorSystemUnit = R"(unit System;
interface
type
  Integer = primitive;
  Int64 = primitive;
  Real = primitive;
  Double = primitive;
  Char = primitive;
  "String" = primitive;
  Pointer = primitive;
  Variant = primitive;
  Boolean = (False, True);
  Low = primitive; ['LowHigh'];
  High = primitive; ['LowHigh'];
  TObject = class
    constructor Create;
    destructor Destroy; virtual;
    procedure Free;
    function ClassName: String;
  end;
  TSerializable = class(TObject)
  end;
  WebMethod = class(TObject)
  end;
  Exception = class(TObject)
    Message: String;
    constructor Create(const Msg: String);
  end;
procedure Writeln(const S: String);
function IntToStr(Value: Integer): String;
function Round(Value: Double): Integer;
function Succ(X: Int64): Int64; ['Ordinal'];
function Pred(X: Int64): Int64; ['Ordinal'];
implementation
constructor TObject.Create; begin end;
destructor TObject.Destroy; begin end;
procedure TObject.Free; begin end;
function TObject.ClassName: String; begin Result := ''; end;
constructor Exception.Create(const Msg: String); begin Message := Msg; end;
procedure Writeln(const S: String); begin end;
function IntToStr(Value: Integer): String; begin Result := ''; end;
function Round(Value: Double): Integer; begin Result := 0; end;
function Succ(X: Int64): Int64; begin Result := X + 1; end;
function Pred(X: Int64): Int64; begin Result := X - 1; end;
end.
)";

class ValidatorFixture : public BinderFixture {
protected:
  void SetUp() override {
    BinderFixture::SetUp();
    AddSource("System", ValidatorSystemUnit);
    FBrowser = static_cast<TProgramme *>(FMap->GetBrowserProgramme());
    FBrowser->SetProject(&FProject);
  }
  void TearDown() override {
    SetWarningsEnabled(false);
    BinderFixture::TearDown();
  }

  // A fresh map and sink, for the next row of a table.
  void Reset() {
    TearDown();
    FSink.Errors.clear();
    FSink.Warnings.clear();
    SetUp();
  }

  // Loads the unit (and the System unit) into the programme, binds every
  // unit of it and validates the unit (what binding reported kept before
  // the validator's when asked). Answers the unit.
  TUnit *Validate(const std::string &name, const std::string &text, bool browser = false,
                  bool keepBinderErrors = false) {
    TProgramme *programme = browser ? FBrowser : FServer;
    AddSource(name, text);
    loaders::TProgrammeLoader loader(programme, nullptr);
    loader.ParseUnit(programme->CreateUnit("System"));
    TUnit *unit = programme->CreateUnit(name);
    loader.ParseUnit(unit);
    loader.LoadUsedUnits(true);
    EXPECT_TRUE(FSink.Errors.empty()) << (FSink.Errors.empty() ? "" : FSink.Errors.front()->Message());
    // The System types literals have, as a programme binding caches them.
    programme->SetStringType(EntityAs<TDeclaration>(FindSystemType(programme, "string")));
    programme->SetIntegerType(EntityAs<TDeclaration>(FindSystemType(programme, "integer")));
    programme->SetRealType(EntityAs<TDeclaration>(FindSystemType(programme, "double")));
    Bind(programme);
    if (!keepBinderErrors) {
      FSink.Errors.clear();
      FSink.Warnings.clear();
    }
    unit->ForEach(ValidateEntity);
    return unit;
  }

  // The three passes of a programme binding over the programme's units.
  void Bind(TProgramme *programme) {
    std::vector<TReference *> references;
    for (int32_t at = 0; at < EntityListCount(programme->GetUnits()); ++at)
      programme->GetUnits()->Item<TUnit>(at)->CollectReferences(references);
    for (int pass = 1; pass <= 3; ++pass)
      for (TReference *reference : references) {
        auto *current = static_cast<TReference *>(const_cast<TAbstractCodeEntity *>(reference->GetCurrent()));
        if (!current->NeedsBinding())
          continue;
        if (pass == 1 && (!current->IsTypeReference() || current->HasPrevious()))
          continue;
        BindReference(current, bmAll, pass == 3);
      }
  }

  // What the validator reported: "line: text" (1-based), errors and then
  // warnings, each in arrival order.
  std::vector<std::string> Errors() const { return Lines(FSink.Errors); }
  std::vector<std::string> Warnings() const { return Lines(FSink.Warnings); }
  static std::vector<std::string> Lines(const std::vector<std::unique_ptr<TBravelError>> &list) {
    std::vector<std::string> lines;
    for (const auto &diagnostic : list)
      lines.push_back(std::to_string(diagnostic->Location().Line + 1) + ": " + diagnostic->Message());
    return lines;
  }

  TProgramme *FBrowser = nullptr;
};

} // namespace bravel::compiler::binder::test
