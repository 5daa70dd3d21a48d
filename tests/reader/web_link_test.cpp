// Web links: only web and mail addresses reach the browser, converted from
// the device code page; a refused address or a browser that does not start
// is told in a message box.
#include "view/reader/web_link.h"

#include <gtest/gtest.h>

#include "tests/reader/reader_view_fixture.h"

namespace quorvel {
using namespace quorvel::reader;
namespace {

TEST(OpenableWebAddress, OnlyWebAndMailAddressesInUtf8) {
  // Each row pairs an address as a title stores it with what is opened, nullopt meaning refused.
  // The scheme matches in either case and is passed on as written. A scheme with nothing after it,
  // a missing "//", a leading blank and a line feed inside are all refused. The last literal is
  // split because "\x0A" would otherwise take the f of "file" as another hex digit.
  const struct {
    const char* address;
    std::optional<std::string> opened;
  } cases[] = {
      {"http://example.org/", "http://example.org/"},
      {"HTTPS://Example.org/a?b=c#d", "HTTPS://Example.org/a?b=c#d"},
      {"mailto:reader@example.org", "mailto:reader@example.org"},
      {"http://example.org/caf\xE9/\x80", "http://example.org/caf\xC3\xA9/\xE2\x82\xAC"},  // code page, not UTF-8
      {"file:///etc/passwd", std::nullopt},
      {"/etc/passwd", std::nullopt},
      {"example.org", std::nullopt},
      {"ssh://host", std::nullopt},
      {"smb://server/share", std::nullopt},
      {"javascript:alert(1)", std::nullopt},
      {"http:example.org", std::nullopt},
      {"http://", std::nullopt},
      {"mailto:", std::nullopt},
      {" http://example.org/", std::nullopt},
      {"http://example.org/\x0A" "file:///", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(OpenableWebAddress(c.address), c.opened) << c.address;
}

class WebLinkTapTest : public testing::ReaderViewTest {
 protected:
  WebLinkTapTest() {
    maker::TitleDescription title;
    title.name = "Links";
    title.contents = {maker::ContentsNode::Chapter(0, "One")};
    // Three links in one paragraph, which the tests pick by their shown text. Only the first
    // address may be opened, and its byte 0xE9 must be converted on the way.
    title.chapters.push_back(maker::ContentBuilder(4)
                                 .Paragraph()
                                 .Link({.text = "page", .title = "http://example.org/caf\xE9", .kind = 3})
                                 .Text(" ")
                                 .Link({.text = "local", .title = "file:///etc/passwd", .kind = 3})
                                 .Text(" ")
                                 .Link({.text = "bare", .title = "/etc/passwd", .kind = 3})
                                 .Finish());
    AddTitle(title, "\\Links.pdb");
    frame.OpenAndLoad(0, 0);
  }
  // Goes through the view's own tap handling at the place where the word is drawn, so finding the
  // link under the point is tested too.
  void Tap(std::string_view word) {
    const platform::Point p = testing::TapPointOf(view, window.dc, word);
    view.OnTap(p.x, p.y);
  }
};

TEST_F(WebLinkTapTest, AWebAddressGoesToTheBrowserInUtf8) {
  Tap("page");
  // Comparing the whole list also proves that one tap starts exactly one program.
  EXPECT_EQ(frame.programs, (std::vector<testing::FakeFrame::Program>{
                                {kWebBrowserProgram, "open", "http://example.org/caf\xC3\xA9"}}));
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(WebLinkTapTest, OtherAddressesAreRefusedWithAMessage) {
  for (const char* word : {"local", "bare"}) {
    SCOPED_TRACE(word);
    // The check below compares the whole list, so the message of "local" must be gone before
    // "bare" is tapped.
    ui.messages.clear();
    Tap(word);
    EXPECT_TRUE(frame.programs.empty());
    EXPECT_EQ(ui.messages, std::vector<std::string>{kWebLinkRefusedText});
  }
  // A refused link leaves no position behind in the view.
  EXPECT_EQ(view.PositionCount(), 0u);
}

TEST_F(WebLinkTapTest, ABrowserThatDoesNotStartIsToldInAMessage) {
  // The fake frame still records the attempt, so one program and one message are expected.
  frame.programStarts = false;
  Tap("page");
  EXPECT_EQ(frame.programs.size(), 1u);
  EXPECT_EQ(ui.messages, std::vector<std::string>{kBrowserNotStartedText});
}

}  // namespace
}  // namespace quorvel
