// qtitle convert-kjv: a text in the `bible` program's layout becomes a
// title that qtitle reads back; a text it cannot read fails with the line.
#include <gtest/gtest.h>

#include "tests/platform/temp_dir.h"
#include "tests/qtitle/run_qtitle.h"

namespace quorvel::qtitle {
namespace {

using testing::RunQtitle;

// The word list leaves out "of" and "for" and sorts without regard to case, so "Further" comes
// before "Ruth" and "words". Two words from the first verse and three from the second make the 5
// entries. Each name carries its verse, while "chapter" counts from 0 across the text and "target"
// is the verse's anchor.
TEST(ConvertKjvCommand, TextBecomesATitle) {
  platform::testing::TempDir dir;
  // The second verse runs over two lines, which must be joined with a space: "Further words for
  // Ruth."
  dir.Write("kjv.txt", "\nRuth 1\n\n  1 Words of Ruth.\n\nRuth 2\n\n  1 Further words\nfor Ruth.\n");
  testing::Result r = RunQtitle({"convert-kjv", dir / "kjv.txt", "-o", dir / "KJV.pdb"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("2 chapters"), std::string::npos) << r.out;

  r = RunQtitle({"index", dir / "KJV.pdb", "--list", "Words", "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out,
            "{\"list\": \"Words\", \"count\": 5, \"entries\": ["
            "{\"index\": 0, \"name\": \"Further (Ruth 2:1)\", \"chapter\": 1, \"target\": \"v1\"}, "
            "{\"index\": 1, \"name\": \"Ruth (Ruth 1:1)\", \"chapter\": 0, \"target\": \"v1\"}, "
            "{\"index\": 2, \"name\": \"Ruth (Ruth 2:1)\", \"chapter\": 1, \"target\": \"v1\"}, "
            "{\"index\": 3, \"name\": \"words (Ruth 1:1)\", \"chapter\": 0, \"target\": \"v1\"}, "
            "{\"index\": 4, \"name\": \"words (Ruth 2:1)\", \"chapter\": 1, \"target\": \"v1\"}]}\n");
  r = RunQtitle({"chapter", dir / "KJV.pdb", "1", "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("\"text\": \"\\u001a1\\u0019 Further words for Ruth.\\u0002\\u0014\\u001a\\u001e\xC2\xAB Ruth 1\\u0019\""),
            std::string::npos)
      << r.out;
}

TEST(ConvertKjvCommand, Failures) {
  platform::testing::TempDir dir;
  dir.Write("bad.txt", "\nRuth one\n");
  testing::Result r = RunQtitle({"convert-kjv", dir / "bad.txt", "-o", dir / "KJV.pdb"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("bad.txt: line 2 (\"Ruth one\") is not a heading"), std::string::npos) << r.err;
  r = RunQtitle({"convert-kjv", dir / "missing.txt", "-o", dir / "KJV.pdb"});
  EXPECT_EQ(r.code, 1);
  // Without -o the command line is refused with 2 before the text is looked at, which would have
  // given 1.
  r = RunQtitle({"convert-kjv", dir / "bad.txt"});
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("usage"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace quorvel::qtitle
