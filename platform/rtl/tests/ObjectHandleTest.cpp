// TObjectHandle: an object comes back only as the type it was held as.
#include "platform/rtl/ObjectHandle.h"

#include <gtest/gtest.h>

#include <string>

namespace bravel::rtl {
namespace {

TEST(TObjectHandle, GivesTheObjectBackOnlyAsTheTypeItWasMadeWith) {
  std::string text = "unit";
  int number = 7;
  const TObjectHandle ofText(&text), ofConstText(static_cast<const std::string *>(&text)), ofNumber(&number);
  EXPECT_EQ(ofText.As<std::string>(), &text);
  EXPECT_EQ(ofText.As<const std::string>(), &text);
  EXPECT_EQ(ofConstText.As<std::string>(), &text); // const aside
  EXPECT_EQ(ofText.As<int>(), nullptr);
  EXPECT_EQ(ofNumber.As<std::string>(), nullptr);
  EXPECT_EQ(ofNumber.As<int>(), &number);

  // Empty handles, of no type and of a null pointer, are equal and false.
  const TObjectHandle none, null(static_cast<std::string *>(nullptr)), fromNull(nullptr);
  EXPECT_FALSE(none);
  EXPECT_EQ(none, null);
  EXPECT_EQ(none, fromNull);
  EXPECT_EQ(null.As<std::string>(), nullptr);
  EXPECT_TRUE(ofText);
  EXPECT_EQ(ofText, ofConstText);
  EXPECT_NE(ofText, ofNumber);
}

} // namespace
} // namespace bravel::rtl
