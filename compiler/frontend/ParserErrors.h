// The errors a parser reports: located parser errors and the end-of-file
// error that ends a parse.
#pragma once

#include <memory>
#include <string>

#include "compiler/model/SourcePosition.h"
#include "platform/rtl/Exception.h"

namespace bravel::compiler::frontend {

using model::TSourcePosition;

// A located error of a parse: the message, the side (server or browser), the
// source name and the position. Parsers hand them to their error handler.
class TParserError {
public:
  TParserError(std::string message, bool serverSide, std::string sourceName, const TSourcePosition &position)
      : FMessage(std::move(message)), FSourceName(std::move(sourceName)), FPosition(position),
        FServerSide(serverSide) {}
  virtual ~TParserError() = default;

  const std::string &Message() const { return FMessage; }
  bool IsServerSide() const { return FServerSide; }
  const std::string &SourceName() const { return FSourceName; }
  const TSourcePosition &Position() const { return FPosition; }
  virtual bool IsEndOfFile() const { return false; }

private:
  std::string FMessage;
  std::string FSourceName;
  TSourcePosition FPosition;
  bool FServerSide;
};

// The parse ran past the end of its source too often.
class TEndOfFileError : public TParserError {
public:
  using TParserError::TParserError;
  bool IsEndOfFile() const override { return true; }
};

// Raised with a copy of the end-of-file error; it ends the parse.
class EEndOfFileError : public rtl::Exception {
public:
  explicit EEndOfFileError(const TEndOfFileError &error)
      : rtl::Exception(error.Message()), FError(error.Message(), error.IsServerSide(), error.SourceName(),
                                                error.Position()) {}
  const TEndOfFileError &Error() const { return FError; }

private:
  TEndOfFileError FError;
};

} // namespace bravel::compiler::frontend
