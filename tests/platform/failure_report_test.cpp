// One failure, one message: what an entry point reports for each kind of
// failure, and that the report itself failing ends nothing.
#include "platform/failure_report.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/file_error.h"

namespace quorvel::platform {
namespace {

// Records each box and answers OK, or throws while failing is set. The throw comes before the box
// is stored, so one that could not be shown leaves nothing in shown.
class RecordingUi : public IUserInterface {
 public:
  int MessageBox(const std::string& text, const std::string& caption, unsigned flags) override {
    if (failing) throw std::bad_alloc();
    shown.push_back({text, caption, flags});
    return kIdOk;
  }
  struct Box {
    std::string text, caption;
    unsigned flags;
  };
  std::vector<Box> shown;
  bool failing = false;
};

// A typed error of the core whose what() is the user's text.
class TitleChangedError : public std::runtime_error {
 public:
  TitleChangedError() : std::runtime_error("Atlas has changed on disk.") {}
};

// fail is a plain function pointer, so the lambdas in the table cannot capture anything. An empty
// reported means that no box may appear.
struct FailureCase {
  const char* name;
  void (*fail)();
  std::vector<std::string> reported;
};

TEST(FailureReport, EachFailureIsReportedOnceWithItsText) {
  const FailureCase cases[] = {
      {"a typed error", [] { throw TitleChangedError(); }, {"Atlas has changed on disk."}},
      {"memory", [] { throw std::bad_alloc(); }, {kOutOfMemoryText}},
      {"reported already", [] { throw ReportedError("the title cannot be opened"); }, {}},
      {"an error without text", [] { throw std::runtime_error(""); }, {kUnexpectedFailureText}},
      {"not an exception", [] { throw 7; }, {kUnexpectedFailureText}},
      {"nothing", [] {}, {}},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingUi ui;
    const bool finished = RunReportingFailure(ui, c.fail);
    // Only a function that returns normally gives true. An error reported already shows no box but
    // still counts as a failure.
    EXPECT_EQ(finished, std::string(c.name) == "nothing");
    std::vector<std::string> texts;
    for (const RecordingUi::Box& b : ui.shown) {
      texts.push_back(b.text);
      EXPECT_EQ(b.flags, kMbOk | kMbIconError);
    }
    // The whole list is compared, so a second box for the same failure would be noticed too.
    EXPECT_EQ(texts, c.reported);
  }
}

TEST(FailureReport, AFileErrorShowsTheFilesServicesText) {
  RecordingUi ui;
  std::string expected;
  RunReportingFailure(ui, [&] {
    const FileError error(FileErrorCause::kHardIo, "\\My Documents\\Atlas.pdb");
    // The text is taken from the error just before it is thrown, so the test does not fix its
    // wording.
    expected = error.what();
    throw error;
  });
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.shown[0].text, expected);
}

TEST(FailureReport, AReportThatCannotBeShownIsDropped) {
  RecordingUi ui;
  ui.failing = true;
  // The bad_alloc thrown by the box must not leave RunReportingFailure, and the result must still
  // be false.
  EXPECT_FALSE(RunReportingFailure(ui, [] { throw std::runtime_error("the disk is full"); }));
  EXPECT_TRUE(ui.shown.empty());
}

}  // namespace
}  // namespace quorvel::platform
