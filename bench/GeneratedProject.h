// The generated project of 100,000 lines in 200 Pascal units that the
// compiler benchmarks load, bind and generate: each unit has a record,
// classes derived from the previous unit's (hierarchies ten deep),
// constructors, virtual methods with locals, loops and calls into the units
// it uses. Written into a temporary folder on first use, removed at exit.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace bravel::bench {

namespace fs = std::filesystem;

inline constexpr int UnitCount = 200;
inline constexpr int ClassesPerUnit = 4;
inline constexpr int MethodsPerClass = 5;
// Every tenth unit's classes start a hierarchy again.
inline constexpr int HierarchyDepth = 10;

inline std::string Num(int n) {
  char text[16];
  std::snprintf(text, sizeof text, "%03d", n);
  return text;
}

// One unit of about 500 lines. Unit k uses units k-1 and k-2; its classes
// derive from those of unit k-1 (hierarchies ten classes deep) and call the
// functions of both.
inline std::string UnitText(int k) {
  const std::string u = Num(k);
  std::string s = "unit Unit" + u + ";\n\ninterface\n\n";
  if (k >= 2)
    s += "uses\n  Unit" + Num(k - 1) + ", Unit" + Num(k - 2) + ";\n\n";
  else if (k == 1)
    s += "uses\n  Unit000;\n\n";
  s += "type\n  TRecord" + u + " = record\n    Count, Total: Integer;\n    Caption: String;\n  end;\n\n";
  for (int c = 0; c < ClassesPerUnit; ++c) {
    const std::string cls = "TItem" + u + "_" + std::to_string(c);
    const bool derived = k % HierarchyDepth != 0;
    const std::string base = derived ? "TItem" + Num(k - 1) + "_" + std::to_string(c) : "TObject";
    s += "  " + cls + " = class(" + base + ")\n  private\n    FValue" + u + ": Integer;\n    FName" + u +
         ": String;\n  protected\n    function Scale" + u + "(X: Integer): Integer;\n  public\n    constructor Create(AValue: Integer);\n";
    for (int m = 0; m < MethodsPerClass; ++m)
      s += "    function Step" + u + "_" + std::to_string(m) + "(A, B: Integer): Integer; virtual;\n";
    s += "    property Value" + u + ": Integer read FValue" + u + " write FValue" + u + ";\n  end;\n\n";
  }
  s += "function Compute" + u + "(X: Integer): Integer;\nfunction Describe" + u +
       "(const R: TRecord" + u + "): String;\n\nimplementation\n\n";
  s += "function Compute" + u + "(X: Integer): Integer;\nvar\n  I, Sum: Integer;\nbegin\n  Sum := 0;\n"
       "  for I := 1 to X do\n    Sum := Sum + I * 2;\n";
  if (k >= 2)
    s += "  Sum := Sum + Compute" + Num(k - 1) + "(X div 2) + Compute" + Num(k - 2) + "(X div 3);\n";
  s += "  Result := Sum;\nend;\n\n";
  s += "function Describe" + u + "(const R: TRecord" + u + "): String;\nvar\n  Text: String;\nbegin\n"
       "  Str(R.Count, Text);\n  Result := R.Caption + ' ' + Text;\nend;\n\n";
  for (int c = 0; c < ClassesPerUnit; ++c) {
    const std::string cls = "TItem" + u + "_" + std::to_string(c);
    s += "constructor " + cls + ".Create(AValue: Integer);\nbegin\n";
    s += k % HierarchyDepth != 0 ? "  inherited Create(AValue);\n" : "  inherited Create;\n";
    s += "  FValue" + u + " := AValue;\n  FName" + u + " := 'item';\nend;\n\n";
    s += "function " + cls + ".Scale" + u + "(X: Integer): Integer;\nbegin\n  Result := X * FValue" + u +
         ";\nend;\n\n";
    for (int m = 0; m < MethodsPerClass; ++m) {
      const std::string name = "Step" + u + "_" + std::to_string(m);
      s += "function " + cls + "." + name + "(A, B: Integer): Integer;\nvar\n  Local, Index: Integer;\n"
           "  Rec: TRecord" + u + ";\nbegin\n  Local := Scale" + u + "(A) + B;\n"
           "  Rec.Count := Local;\n  Rec.Total := 0;\n  Rec.Caption := FName" + u + ";\n"
           "  for Index := 0 to B do\n    if Index mod 2 = 0 then\n      Rec.Total := Rec.Total + Index;\n";
      if (m > 0)
        s += "  Local := Local + Step" + u + "_" + std::to_string(m - 1) + "(B, A);\n";
      if (k % HierarchyDepth != 0)
        s += "  Local := Local + Scale" + Num(k - 1) + "(Rec.Total) + Compute" + Num(k - 1) + "(3);\n";
      else if (k > 0)
        s += "  Local := Local + Compute" + Num(k - 1) + "(3);\n";
      s += "  Value" + u + " := Local;\n  Result := Local + Length(Describe" + u + "(Rec));\nend;\n\n";
    }
  }
  s += "end.\n";
  return s;
}

inline std::string ProjectText() {
  std::string s = "program BindProject;\n\nuses\n  Unit" + Num(UnitCount - 1) + ";\n\nvar\n  Item: TItem" +
                  Num(UnitCount - 1) + "_0;\nbegin\n  Item := TItem" + Num(UnitCount - 1) + "_0.Create(2);\n  WriteLn(Item.Step" + Num(UnitCount - 1) + "_3(1, 2));\n"
                  "  Item.Free;\nend.\n";
  return s;
}

// The generated project in a folder of its own, removed at exit.
struct TGeneratedProject {
  fs::path Folder;
  int64_t Lines = 0;
  TGeneratedProject() {
    Folder = fs::temp_directory_path() / ("bravel-generated-project-" + std::to_string(getpid()));
    fs::create_directories(Folder);
    const auto write = [this](const std::string &name, const std::string &text) {
      std::ofstream(Folder / name, std::ios::binary) << text;
      for (const char c : text)
        Lines += c == '\n';
    };
    for (int k = 0; k < UnitCount; ++k)
      write("Unit" + Num(k) + ".pas", UnitText(k));
    write("BindProject.pas", ProjectText());
  }
  ~TGeneratedProject() {
    std::error_code error;
    fs::remove_all(Folder, error);
  }
};

inline const TGeneratedProject &Project() {
  static const TGeneratedProject project;
  return project;
}

} // namespace bravel::bench
