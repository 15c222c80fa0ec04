// The new project dialog: its template list, the file name it closes
// with, and the template and device choices offscreen.
#include "project/gui/NewProjectDialog.h"

#include <filesystem>
#include <fstream>

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include "foundation/FileUtils.h"
#include "platform/windowing/tests/OffscreenApplication.h"
#include "project/ProjectServices.h"
#include "project/Templates.h"

namespace bravel::project::gui {
namespace {

namespace fs = std::filesystem;

class TRefusalRecorder : public TProjectServices {
public:
  void ShowError(const std::string &text) override { Errors.push_back(text); }
  std::vector<std::string> Errors;
};

class NewProjectDialogTest : public ::testing::Test {
protected:
  void SetUp() override { Folder = foundation::CreateUniqueTempFolder(); }
  void TearDown() override { fs::remove_all(Folder); }
  void Write(const std::string &name, const std::string &text) {
    fs::create_directories(fs::path(Folder + name).parent_path());
    std::ofstream(Folder + name, std::ios::binary) << text;
  }
  // Templates of these names ("*" marks a package template).
  std::vector<std::string> Listed(const std::vector<std::string> &names) {
    fs::remove_all(Folder + "T");
    for (const std::string &name : names)
      Write("T/" + (name[0] == '*' ? name.substr(1) : name) + ".BRTemplate",
            name[0] == '*' ? "[General]\nProjectKind=Package\n" : "[General]\nBasic=Basic\\P.bvp\n");
    return NewProjectTemplateNames(TTemplateManager(Folder + "T"));
  }
  std::string Folder;
};

TEST_F(NewProjectDialogTest, TemplatesAreSortedWithoutDefaultAndBlankGoesLast) {
  using TNames = std::vector<std::string>;
  EXPECT_EQ(Listed({"Blank", "Business", "Default"}), (TNames{"Business", "-", "Blank"}));
  EXPECT_EQ(Listed({"shop", "Blank", "Agenda", "*Widgets"}), (TNames{"Agenda", "Blank", "shop"}));
  EXPECT_EQ(Listed({"blank", "Zoo"}), (TNames{"Zoo", "-", "blank"}));
  // Alone, Blank needs no separator before it.
  EXPECT_EQ(Listed({"Blank", "Default"}), (TNames{"Blank"}));
}

TEST_F(NewProjectDialogTest, TheFileNameGetsTheProjectExtensionInTheChosenFolder) {
  struct TCase {
    const char *Folder, *Typed, *Result;
  };
  const TCase cases[] = {{"/w/a", "Shop", "/w/a/Shop.bvp"},
                         {"/w/a/", "Shop.txt", "/w/a/Shop.bvp"},
                         {"/w", "Shop.bvp", "/w/Shop.bvp"},
                         {"/w", "Shop.BVS", "/w/Shop.bvp"}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Typed);
    EXPECT_EQ(NewProjectDialogFileName(c.Folder, c.Typed), c.Result);
  }
}

TEST_F(NewProjectDialogTest, ChoosingTemplatesAndDevicesSetsWhatOKReturns) {
  Write("T/Blank.BRTemplate", "[General]\nName=Blank\nBasic=Basic\\Blank.bvp\nPlatform0=Linux\n");
  // The page pictures are the Pascal project's.
  Write("T/Shop.BRTemplate", "[General]\nName=Shop\nBasic=Basic\\Shop.bvp\nPascal=Pascal\\Shop.bvp\n"
                             "Platform0=Desktop\nPageImage0=desk.png\nPlatform1=Apple iPhone\nPageImage1=gone.png\n");
  QImage picture(40, 30, QImage::Format_RGB32);
  picture.fill(Qt::red);
  fs::create_directories(Folder + "T/Shop/Pascal/TemplatePageImages");
  ASSERT_TRUE(picture.save(QString::fromStdString(Folder + "T/Shop/Pascal/TemplatePageImages/desk.png")));
  TTemplateManager templates(Folder + "T");
  TRefusalRecorder services;
  foundation::RegisterService<project::TProjectServices>(&services);
  TNewProjectDialog dialog(nullptr, &templates);
  auto *list = dialog.findChild<QListWidget *>("TemplateListBox");
  auto *ok = dialog.findChild<QPushButton *>("OKButton");
  auto *preview = dialog.findChild<QLabel *>("PreviewImage");
  ASSERT_TRUE(list && ok && preview);
  ASSERT_EQ(list->count(), 3);
  // The first entry is current; its first device's picture is shown.
  ASSERT_NE(dialog.CurrentTemplate(), nullptr);
  EXPECT_EQ(dialog.CurrentTemplate()->GetName(), "Shop");
  EXPECT_TRUE(ok->isEnabled());
  EXPECT_FALSE(preview->pixmap().isNull());
  EXPECT_NE(dialog.findChild<QLabel *>("DeviceLink1"), nullptr);
  // A device without its picture leaves the preview empty.
  dialog.SelectDevice(1);
  EXPECT_EQ(dialog.CurrentDevice(), 1);
  EXPECT_TRUE(preview->pixmap().isNull());
  // The separator is no template; Blank has one device only.
  list->setCurrentRow(1);
  EXPECT_EQ(dialog.CurrentTemplate(), nullptr);
  EXPECT_FALSE(ok->isEnabled());
  list->setCurrentRow(2);
  EXPECT_EQ(dialog.CurrentTemplate()->GetName(), "Blank");
  EXPECT_EQ(dialog.CurrentDevice(), 0);
  EXPECT_EQ(dialog.findChild<QLabel *>("DeviceLink1"), nullptr);
  // OK: an empty name is refused and the dialog stays; a ".txt" name comes
  // back as a project file in the shown folder.
  auto *name = dialog.findChild<QLineEdit *>("FileNameEdit");
  auto *path = dialog.findChild<QLabel *>("PathLabel");
  path->setText(QString::fromStdString(Folder + "work"));
  name->setText("");
  dialog.accept();
  EXPECT_EQ(dialog.result(), 0);
  EXPECT_EQ(services.Errors.size(), 1u);
  name->setText("Shop.txt");
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  const TNewProjectDialogResult result = dialog.Result();
  EXPECT_EQ(result.FileName, Folder + "work/Shop.bvp");
  EXPECT_EQ(result.Template, "Blank");
  EXPECT_TRUE(result.CreateFolder);
  EXPECT_FALSE(result.CreateSamplePages);
  foundation::UnregisterService<project::TProjectServices>();
}

} // namespace
} // namespace bravel::project::gui
