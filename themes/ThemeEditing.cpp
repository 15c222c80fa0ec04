// The theme dialogs' backup and commit.
#include "themes/ThemeEditing.h"

#include "themes/Themes.h"

#include "foundation/XMLIniFile.h"

namespace bravel::themes {

namespace {

// Created on first use, so a writer can be set however early the program does it.
TThemePartWriter &PartWriter() {
  static TThemePartWriter writer;
  return writer;
}

} // namespace

TThemePartBackup::TThemePartBackup(TTheme &part)
    : FPart(part), FCopy(std::make_unique<foundation::TXMLIniFile>("", ThemeRootElement, false, true)) {
  if (part.File())
    foundation::TXMLIniFile::CopySection(*part.File(), *FCopy, part.Section(), part.Section());
}

// Defined here, where TXMLIniFile is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
TThemePartBackup::~TThemePartBackup() = default;

void TThemePartBackup::Restore() {
  if (FPart.File())
    foundation::TXMLIniFile::CopySection(*FCopy, *FPart.File(), FPart.Section(), FPart.Section());
  FPart.Load();
}

void SetThemePartWriter(TThemePartWriter writer) { PartWriter() = std::move(writer); }

void CommitThemePart(TTheme &part) {
  // Read before the notice and the write, so both work with the values derived anew.
  part.Load();
  part.PartEdited(1);
  WriteThemePart(part);
}

void WriteThemePart(TTheme &part) {
  // A writer that is set replaces the owner's save; the two do not both run.
  if (PartWriter()) {
    PartWriter()(part);
    return;
  }
  TDesignTheme *owner = part.OwnerTheme();
  if (owner && !owner->GetFileName().empty())
    owner->Save();
}

} // namespace bravel::themes
