// Runs code designer operations on a unit and prints the result.
//   codedesign [--root CLASS] [--kind N] [--server] [--undo] FILE OPERATION [+ OPERATION]...
// The dialect follows the file's extension (.pas, .bas, .cs, .java). The
// unit is bound as an open editor's text, so every operation is one undo
// step; --undo prints, after the text, a line with the number of steps.
// Operations:
//   create-method NAME [EVENT] [PARAM:TYPE]...   a handler (EVENT as "OnClick")
//   add-field NAME TYPE
//   rename-component NAME CLASS NEWNAME          a placed control gets a new name
//   rename-method OLD NEW
//   delete-method NAME
//   set-attribute CLASS KEY VALUE
//   rename-module OLD NEW
//   set-body NAME TEXT                           lines separated by "\n"
#include "editor/CodeDesigner.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

using namespace bravel::editor;
namespace fs = std::filesystem;

namespace {

int Usage() {
  std::cerr << "usage: codedesign [--root CLASS] [--kind N] [--server] [--undo] FILE OPERATION [+ OPERATION]...\n";
  return 2;
}

int LanguageCode(const fs::path &file) {
  const std::string ext = file.extension().string();
  if (ext == ".bas")
    return 1;
  if (ext == ".cs")
    return 2;
  if (ext == ".java")
    return 3;
  if (ext == ".pas" || ext == ".pp")
    return 0;
  return -1;
}

std::vector<std::string> SplitLines(const std::string &text) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream in(text);
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::string Unescape(const std::string &text) {
  std::string result;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      result += '\n';
      ++i;
    } else {
      result += text[i];
    }
  }
  return result;
}

// Runs one operation; false on a usage error.
bool Run(TAbstractCodeDesignerInterface &designer, const std::vector<std::string> &op) {
  if (op.empty())
    return false;
  const std::string &name = op[0];
  const size_t n = op.size() - 1;
  if (name == "create-method" && n >= 1) {
    TMethodTypeData data;
    std::string event;
    for (size_t i = 2; i < op.size(); ++i) {
      const size_t colon = op[i].find(':');
      if (colon == std::string::npos) {
        if (i != 2)
          return false;
        event = op[i];
        continue;
      }
      TMethodParam param;
      param.Name = op[i].substr(0, colon);
      param.TypeName = op[i].substr(colon + 1);
      data.Params.push_back(param);
    }
    TDesignedComponent root;
    root.Name = designer.RootName();
    root.IsDocument = true;
    designer.CreateMethod(op[1], &data, event.empty() ? nullptr : &root, event);
  } else if (name == "add-field" && n == 2) {
    designer.AddField(op[1], op[2]);
  } else if (name == "rename-component" && n == 3) {
    TDesignedComponent control;
    control.Name = op[1];
    control.ClassChain = {op[2]};
    designer.ComponentRenamed(control, op[3]);
  } else if (name == "rename-method" && n == 2) {
    designer.RenameMethod(op[1], op[2]);
  } else if (name == "delete-method" && n == 1) {
    designer.DeleteMethod(op[1]);
  } else if (name == "set-attribute" && n == 3) {
    designer.SetClassAttribute(op[1], op[2], op[3], true, true);
  } else if (name == "rename-module" && n == 2) {
    designer.RenameModule(op[1], op[2]);
  } else if (name == "set-body" && n == 2) {
    designer.SetMethodBody(op[1], Unescape(op[2]), false);
  } else {
    return false;
  }
  return true;
}

} // namespace

int main(int argc, char **argv) {
  std::string root = "TForm1";
  int kind = ikForm;
  bool server = false;
  bool undo = false;
  int i = 1;
  for (; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--root" && i + 1 < argc)
      root = argv[++i];
    else if (arg == "--kind" && i + 1 < argc)
      kind = std::atoi(argv[++i]);
    else if (arg == "--server")
      server = true;
    else if (arg == "--undo")
      undo = true;
    else if (arg.rfind("--", 0) == 0)
      return Usage();
    else
      break;
  }
  if (i >= argc)
    return Usage();
  const fs::path file = argv[i++];
  const int language = LanguageCode(file);
  if (language < 0)
    return Usage();
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::cerr << "codedesign: cannot read " << file.string() << "\n";
    return 2;
  }
  std::ostringstream text;
  text << in.rdbuf();

  TLinesEditSource source(SplitLines(text.str()));
  std::unique_ptr<TAbstractCodeDesignerInterface> designer = CreateCodeDesigner(language, uint8_t(kind));
  designer->SetRootName(root);
  if (server)
    designer->SetServerLines(&source);
  else
    designer->SetBrowserLines(&source);

  std::vector<std::string> op;
  for (; i <= argc; ++i) {
    if (i == argc || std::string(argv[i]) == "+") {
      if (!Run(*designer, op))
        return Usage();
      op.clear();
      continue;
    }
    op.push_back(argv[i]);
  }
  for (const std::string &line : source.Items())
    std::cout << line << "\n";
  if (undo)
    std::cout << "undo steps: " << source.UndoCount() << "\n";
  return 0;
}
