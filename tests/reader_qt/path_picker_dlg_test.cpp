// The Path Picker on the offscreen platform: the title folders in their
// stored order, OK without a choice kept open with the model's message,
// a choice ending with OK.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include "library/library_texts.h"
#include "library/qt/path_picker_dlg.h"
#include "library/settings_store.h"
#include "platform/memory_file_system.h"
#include "platform/registry_memory.h"
#include "tests/message_box_script.h"

namespace quorvel {
namespace {

// Notes the text and flags of each message and answers OK at once. No real box opens, so accept()
// in the test returns without anyone having to press a button.
class RecordingUi : public testing::MessageBoxScript {
 public:
  int MessageBox(const std::string& text, const std::string&, unsigned flags) override {
    Record(text, flags);
    return platform::kIdOk;
  }
};

TEST(CPathPickerDlg, ListsTheFoldersAndEndsOnlyWithAChoiceOrCancel) {
  platform::MemoryFileSystem fs;
  platform::MemoryRegistry registry;
  RecordingUi ui;
  const std::vector<std::u16string> folders = {u"\\Storage Card\\Titles", u"", u"\\My Documents"};
  for (size_t k = 0; k < folders.size(); ++k) {
    // The stored names count from 1 while the vector counts from 0, so folders[0] goes under
    // TitlePathValueName(1).
    WriteSettingText(registry, kTitlePathsSection, TitlePathValueName(static_cast<int>(k + 1)), folders[k]);
  }
  WriteSettingNumber(registry, kTitlePathsSection, kNumPathsValue, 3);
  LibraryContext context(fs, registry, &ui);

  for (const bool choose : {true, false}) {
    PathPickerModel model(context);
    model.Initialise();
    ASSERT_TRUE(model.ShouldShow());
    // Queued before the dialog exists: the timer fires in the event loop that
    // RunPathPickerDialog() runs, when the picker is the active modal widget. The captured
    // references hold because that call returns within the same round.
    QTimer::singleShot(0, [&] {
      auto* dialog = dynamic_cast<CPathPickerDlg*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      ASSERT_EQ(dialog->List()->count(), 3);
      EXPECT_EQ(dialog->List()->item(0)->text(), "\\Storage Card\\Titles");
      EXPECT_EQ(dialog->List()->item(1)->text(), "");
      dialog->accept();  // nothing chosen yet
      EXPECT_TRUE(dialog->isVisible());
      if (choose) {
        dialog->List()->item(2)->setSelected(true);
        dialog->accept();
      } else {
        dialog->reject();
      }
    });
    RunPathPickerDialog(model, nullptr);
    EXPECT_EQ(model.End(), choose ? DialogEnd::kOk : DialogEnd::kCancel);
    if (choose) EXPECT_EQ(model.ChosenFolder(), u"\\My Documents");
  }
  // One message per round, both from the accept() with nothing chosen; neither the accept() after
  // a choice nor the reject() adds another.
  EXPECT_EQ(ui.Texts(), (std::vector<std::string>{kSelectPathOrCancel, kSelectPathOrCancel}));
}

}  // namespace
}  // namespace quorvel
