// A driver library that misbehaves as its connection text's Params asks:
//   nil          the factory makes no connection object
//   refuse       Connect fails with "The server said no."
//   bad-error    Connect fails with an error text that is not UTF-8
//   bad-name     the DBMS name is not UTF-8
//   huge         the table listing is one byte over the host's limit
//   echo         the DBMS name is the connection text itself
//   let-go       Disconnect fails with "Cannot let go."
// Only the connection's first operations are offered; the rest are NULL.
// FaultyLiveTexts counts the texts handed out and not freed yet.
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

#include "database/remote_driver_abi.h"

namespace {

std::atomic<int> LiveTexts{0};

void FreeText(char *data) {
  --LiveTexts;
  std::free(data);
}

void Give(brv_text *out, const std::string &text) {
  out->data = static_cast<char *>(std::malloc(text.size() + 1));
  std::memcpy(out->data, text.data(), text.size());
  out->data[text.size()] = 0;
  out->length = uint32_t(text.size());
  out->free_text = FreeText;
  ++LiveTexts;
}

struct Faulty {
  brv_remote_connection base;
  std::atomic<uint32_t> refs{1};
  std::string mode, text;
};

Faulty *F(brv_remote_connection *s) { return reinterpret_cast<Faulty *>(s); }

const brv_remote_connection_vtbl Vtbl = {
    [](brv_remote_connection *s) { return ++F(s)->refs; },
    [](brv_remote_connection *s) {
      const uint32_t left = --F(s)->refs;
      if (left == 0)
        delete F(s);
      return left;
    },
    [](brv_remote_connection *s, brv_text *name) {
      Give(name, F(s)->mode == "bad-name" ? std::string("Fa\xC0\xAFy") : F(s)->mode == "echo" ? F(s)->text : "Faulty");
    },
    [](brv_remote_connection *, brv_text *quote) { Give(quote, "`"); },
    [](brv_remote_connection *s, bool, bool, bool, bool, brv_text *names) {
      Give(names, F(s)->mode == "huge" ? std::string(BRV_REMOTE_TEXT_LIMIT + 1, 'x') : std::string("ONE\r\nTWO\n"));
    },
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    [](brv_remote_connection *s, brv_text *error) {
      if (F(s)->mode == "refuse") {
        Give(error, "The server said no.");
        return false;
      }
      if (F(s)->mode == "bad-error") {
        Give(error, "\xED\xA0\x80 surrogate");
        return false;
      }
      return true;
    },
    [](brv_remote_connection *s, brv_text *error) {
      if (F(s)->mode == "let-go") {
        Give(error, "Cannot let go.");
        return false;
      }
      return true;
    },
    nullptr,
    nullptr,
};

} // namespace

extern "C" __attribute__((visibility("default"))) int FaultyLiveTexts() { return LiveTexts.load(); }

extern "C" __attribute__((visibility("default"))) void CreateRemoteDBConnection(brv_remote_connection **connection,
                                                                                const char *connectionText) {
  *connection = nullptr;
  const std::string text = connectionText;
  const size_t at = text.find("Params=\"");
  const std::string mode = at == std::string::npos ? std::string() : text.substr(at + 8, text.find('"', at + 8) - at - 8);
  if (mode == "nil")
    return;
  auto *made = new Faulty();
  made->base.vtbl = &Vtbl;
  made->mode = mode;
  made->text = text;
  *connection = &made->base;
}
