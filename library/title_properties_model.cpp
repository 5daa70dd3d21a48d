/*
 * Copies a title's values into display strings once, at construction, and later acts on the title
 * only through its catalogue index. Deletion runs from the permission check through the question
 * to the catalogue, and the outcome is kept for the dialog's owner to query.
 */
#include "library/title_properties_model.h"

#include "library/library_texts.h"
#include "platform/code_page.h"

namespace quorvel {

TitlePropertiesModel::TitlePropertiesModel(LibraryContext& context, size_t titleIndex)
    : context_(context), index_(titleIndex) {
  std::shared_ptr<CTitle> title = context_.Catalogue().At(index_);
  if (!title) return;
  name_ = title->GetName();
  chapters_ = platform::Utf8ToUtf16(std::to_string(static_cast<int>(title->GetChapterCount())));
  bytes_ = platform::Utf8ToUtf16(std::to_string(title->GetFileLength()));
}

bool TitlePropertiesModel::CanDelete() const {
  return !context_.Catalogue().IsOutsideTitle(index_);
}

bool TitlePropertiesModel::Delete() {
  // Checked before the question, so the user is not asked about a title that cannot be deleted.
  if (!CanDelete()) return false;
  platform::IUserInterface* ui = context_.UserInterface();
  const unsigned flags = platform::kMbYesNo | platform::kMbIconQuestion | kMbDefButton2;
  // Without a user interface nobody can confirm, so this counts as No; it also makes ui valid in
  // the handler below.
  if (!ui || ui->MessageBox(kDeleteTitleQuestion, kLibraryCaption, flags) != platform::kIdYes) return false;
  try {
    removed_ = context_.Catalogue().DeleteTitleFile(index_);
  } catch (const platform::FileError& e) {
    ui->ReportError(e.what());  // file and catalogue stay as they were
    removed_ = false;
  }
  end_ = DialogEnd::kDeleted;
  return true;
}

}  // namespace quorvel
