// Test helper: the reader with the shipped reserved words and a stand-in for
// the open project's stored queries.
#pragma once

#include <map>
#include <string>

#include "compiler/frontend/BravelSyntax.h"
#include "database/query/QueryServices.h"
#include "dbdesign/SQLReader.h"
#include "foundation/BRUtils.h"

namespace bravel::dbdesign::testing {

// Stored queries by name, and the reader as the parser of the model.
class TStandInServices : public database::query::TQueryServices {
public:
  std::unique_ptr<database::query::TSQLAbstractSelect> ParseSelect(TDatabase *database,
                                                                   database::query::TSQLObject *owner,
                                                                   const std::string &text) override {
    return ParseSQLSelect(database, owner, text);
  }
  bool FindProjectQuery(const std::string &name, std::string &sql, int &queryKind) override {
    for (const auto &[stored, text] : Queries)
      if (foundation::IsSameText(stored, name)) {
        sql = text;
        queryKind = 0;
        return true;
      }
    return false;
  }

  std::map<std::string, std::string> Queries;
};

// Installs the stand-in for the life of the fixture.
struct TReaderScope {
  TReaderScope() {
    compiler::frontend::SetReservedWordsFile(BRAVEL_SOURCE_DIR "/compiler/frontend/System/ReservedWords.txt");
    foundation::RegisterService<database::query::TQueryServices>(&Services);
  }
  ~TReaderScope() { foundation::UnregisterService<database::query::TQueryServices>(); }
  TStandInServices Services;
};

} // namespace bravel::dbdesign::testing
