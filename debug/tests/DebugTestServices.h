// Test helper: debug services that record what the debugger core shows.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "debug/DebugServices.h"

namespace bravel::debug::testing {

// Installs itself while it lives.
class TRecordingServices : public TDebugServices {
public:
  TRecordingServices() { foundation::RegisterService<debug::TDebugServices>(this); }
  ~TRecordingServices() override { foundation::UnregisterService<debug::TDebugServices>(); }

  void ShowInformation(const std::string &text) override { FInformation.push_back(text); }
  void WriteToOutputPanel(const std::string &text, bool replaceLast) override {
    FOutput.emplace_back(text, replaceLast);
  }
  bool AskYesNo(const std::string &text) override {
    FQuestions.push_back(text);
    return FAnswerYes;
  }

  std::vector<std::string> FInformation;
  std::vector<std::pair<std::string, bool>> FOutput;
  std::vector<std::string> FQuestions;
  bool FAnswerYes = false;
};

} // namespace bravel::debug::testing
