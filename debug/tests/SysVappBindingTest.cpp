/*
 * Calls the binding's functions against a fake shared library and checks both their results and
 * the log the library keeps of its calls. The fixture opens the same library file itself, so both
 * sides share one loaded image and with it one log and one mode. A test picks the library's
 * behaviour with Reset, calls the binding, then compares Log, which grows until the next Reset.
 * The library path is shared by the whole process, so the fixture sets it before each test and
 * clears it afterwards.
 */
#include "debug/SysVappBinding.h"

#include <dlfcn.h>

#include <gtest/gtest.h>

using namespace bravel::debug;

namespace {

// The fake library, opened a second time to read what it was given.
class SysVappBindingTest : public ::testing::Test {
protected:
  void SetUp() override {
    TSysVappModule::SetLibraryPath(BRAVEL_FAKE_SYSVAPP);
    FHandle = dlopen(BRAVEL_FAKE_SYSVAPP, RTLD_NOW);
    ASSERT_NE(FHandle, nullptr);
    Reset(0);
  }
  void TearDown() override {
    TSysVappModule::SetLibraryPath("");
    if (FHandle)
      dlclose(FHandle);
  }
  std::string Log() { return reinterpret_cast<const char *(*)()>(dlsym(FHandle, "FakeSv_Log"))(); }
  void Reset(int mode) { reinterpret_cast<void (*)(int)>(dlsym(FHandle, "FakeSv_Reset"))(mode); }
  void *FHandle = nullptr;
};

} // namespace

TEST_F(SysVappBindingTest, RenderingCopiesTheTextAndGivesTheBufferBack) {
  EXPECT_EQ(GenerateFormHtml("GK", 0, "form", "", "Theme", ""), "abcd");
  EXPECT_EQ(Log(), "form GK 0 4;release 5;");
  Reset(0);
  EXPECT_EQ(GenerateFormHtml("MS", 6, "empty", "", "", ""), "");
  // No release entry follows: the empty result left no buffer to give back.
  EXPECT_EQ(Log(), "form MS 6 5;");
  // Missing from the library: nothing, no failure.
  EXPECT_EQ(GenerateRootPageHtml("GK", 0, nullptr, "", "", "", 0), "");
  EXPECT_TRUE(CompressFile("a", "b"));
  // The answer is an error text, so the empty string in the next check means success.
  EXPECT_EQ(DownloadFile("", "f", 2), "no URL");
  EXPECT_EQ(DownloadFile("http://127.0.0.1/", "f", 2), "");
  EXPECT_EQ(UploadFile("u", "f", 2, TSysVappWorkCallbacks(), "as set"), "as set");
}

TEST_F(SysVappBindingTest, SoapRequestsAnswerFailAndFillTheStatusBuffer) {
  std::string status, response = "old";
  EXPECT_EQ(SendSoapRequest("http://127.0.0.1/soap", "act", "<a/>", 2, status, response), 200);
  EXPECT_EQ(status, "OK");
  EXPECT_EQ(response, "<?xml?><a/>");
  EXPECT_EQ(Log(), "soap 2;release 12;");

  Reset(1);
  // Preset so that an emptied response can be told from an untouched one: the failing call must
  // clear it, while a missing library leaves it alone.
  response = "old";
  EXPECT_EQ(SendSoapRequest("u", "a", "b", 2, status, response), -1);
  EXPECT_EQ(status, "Internal Error");
  EXPECT_EQ(response, "");
  EXPECT_EQ(Log(), "soap 2;"); // no buffer came back: nothing released

  Reset(2);
  EXPECT_EQ(SendSoapRequest("u", "a", "b", 2, status, response), 500);
  // One character less than the buffer size, which leaves room for the terminating null.
  EXPECT_EQ(status, std::string(SoapStatusBufferSize - 1, 'x'));
  EXPECT_EQ(response, "b");
}

TEST_F(SysVappBindingTest, LineBreaksInTheHeadPartsAreRefusedUnsent) {
  // The library writes URL and action into the request's head.
  const struct {
    const char *Url;
    const char *Action;
  } cases[] = {
      {"http://127.0.0.1/soap", "act\r\nX-Injected: 1"},
      {"http://127.0.0.1/soap\nHost: elsewhere", "act"},
      {"http://127.0.0.1/soap", "a\tb"},
      {"http://127.0.0.1/soap\x7f", "act"},
  };
  for (const auto &c : cases) {
    std::string status, response = "old";
    EXPECT_EQ(SendSoapRequest(c.Url, c.Action, "<a/>", 2, status, response), -1) << c.Url << " " << c.Action;
    EXPECT_EQ(status, "Internal Error");
    EXPECT_EQ(response, "");
  }
  EXPECT_EQ(Log(), "") << "the library is never called";
}

TEST_F(SysVappBindingTest, MissingLibraryAnswersNothingAndUnloadLoadsAgain) {
  TSysVappModule::SetLibraryPath("/nonexistent/libSysVapp.so");
  std::string status = "s", response = "old";
  // Without a library the answer is 0, not the -1 of a failed request, and only the status is
  // cleared.
  EXPECT_EQ(SendSoapRequest("u", "a", "b", 2, status, response), 0);
  EXPECT_EQ(status, "");
  EXPECT_EQ(response, "old");
  EXPECT_EQ(GenerateFormHtml("GK", 0, "form", "", "", ""), "");
  EXPECT_FALSE(CompressFile("a", "b"));
  EXPECT_EQ(DownloadFile("u", "f", 2, "as set"), "as set");

  TSysVappModule::SetLibraryPath(BRAVEL_FAKE_SYSVAPP);
  EXPECT_EQ(GenerateFormHtml("GK", 0, "form", "", "", ""), "abcd");
  // A call in progress keeps the module; after the unload the next call
  // loads it again.
  std::shared_ptr<void> held = TSysVappModule::Acquire();
  TSysVappModule::Unload();
  EXPECT_NE(held, nullptr);
  EXPECT_EQ(GenerateFormHtml("GK", 0, "form", "", "", ""), "abcd");
  // A fresh load (the system gives the same handle while the test holds the
  // library open itself).
  std::shared_ptr<void> again = TSysVappModule::Acquire();
  // Compares the owners, not the pointers: equal handles would make a pointer comparison call two
  // separate loads the same.
  EXPECT_TRUE(held.owner_before(again) || again.owner_before(held));
}
