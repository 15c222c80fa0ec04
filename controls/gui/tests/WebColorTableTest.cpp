// The web colour table against Qt's table of the same CSS colour keywords.
#include "controls/ColorTexts.h"

#include <QColor>
#include <QString>

#include <gtest/gtest.h>

namespace bravel::controls {
namespace {

TEST(WebColorTable, MatchesTheCssKeywordsOfTheSameName) {
  const auto web = ColorTable(TColorTableKind::ctWeb);
  ASSERT_EQ(web.size(), 140u);
  for (const TNamedColor &entry : web) {
    const std::string keyword = std::string(entry.Name).substr(3); // after "Web"
    SCOPED_TRACE(keyword);
    const QColor css(QString::fromStdString(keyword).toLower());
    ASSERT_TRUE(css.isValid());
    EXPECT_EQ(entry.Value, TColor(css.red() | css.green() << 8 | css.blue() << 16));
  }
}

} // namespace
} // namespace bravel::controls
