// The notes commands on a device folder: bookmarks, categories, annotation
// edits and the export, with the dialogs' refusals as exit codes.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "tests/platform/temp_dir.h"
#include "tests/qtitle/run_qtitle.h"

namespace quorvel::qtitle {
namespace {

using testing::RunQtitle;

// Each test gets its own device folder and works on it through a series of commands, so later
// steps see what earlier ones stored. Commands that should succeed go through Ok; expected
// refusals call RunQtitle directly.
class NotesCommands : public ::testing::Test {
 protected:
  // Runs a command on the device; its output without the trailing newline.
  std::string Ok(std::vector<std::string> args) {
    // These commands are two words, and --device has to follow the second: category add --device D
    // Travel. The others are one word: bookmarks --device D --json. A new two-word command must be
    // added here, or the option lands between its words.
    const bool verb = args[0] == "bookmark" || args[0] == "category" || args[0] == "annotation" || args[0] == "notes";
    args.insert(args.begin() + (verb ? 2 : 1), {"--device", device});
    const auto r = RunQtitle(args);
    EXPECT_EQ(r.code, 0) << args[0] << ": " << r.err;
    EXPECT_EQ(r.err, "");
    std::string out = r.out;
    // The commands that add something print the new id; without the newline it can be used
    // directly as an argument or put into expected JSON.
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }
  platform::testing::TempDir dir;
  // The fixture does not create this folder, so the first command of a test starts on a device
  // without any data.
  std::string device = dir / "device";
};

// Ids are taken from the output and never assumed. A bookmark that names an unknown category
// creates it, and one without a category is "Unfiled" with category id 0.
TEST_F(NotesCommands, BookmarksAndCategoriesAsTheDialogsKeepThem) {
  const std::string travel = Ok({"category", "add", "Travel"});
  const std::string rivers =
      Ok({"bookmark", "add", "Atlas", "2", "120", "Rivers", "--chapter-name", "Rivers", "--note", "wet", "--category", "Travel"});
  const std::string hills = Ok({"bookmark", "add", "Atlas", "3", "7", "Hills", "--category", "Walks"});  // made
  const std::string genesis = Ok({"bookmark", "add", "Bible", "0", "0", "Genesis"});
  const std::string categories = Ok({"categories", "--json"});
  // The id of "Walks" was not printed by any command, so it is cut out of the listing: head ends
  // just where that id begins, and the id runs to the next comma.
  const std::string head = "[{\"id\": " + travel + ", \"name\": \"Travel\"}, {\"id\": ";
  // Stops here if the listing begins differently; the cut below would then take the wrong text or
  // start past the end.
  ASSERT_EQ(categories.substr(0, head.size()), head);
  const std::string walks = categories.substr(head.size(), categories.find(',', head.size()) - head.size());
  EXPECT_EQ(categories, head + walks + ", \"name\": \"Walks\"}]");
  // Expected as Genesis, Hills, Rivers, although they were added in the opposite order.
  EXPECT_EQ(Ok({"bookmarks", "--json"}),
            "[{\"id\": " + genesis + ", \"title\": \"Bible\", \"chapterName\": \"\", \"description\": \"Genesis\", "
            "\"note\": \"\", \"category\": \"Unfiled\", \"categoryId\": 0, \"chapter\": 0, \"position\": 0}, "
            "{\"id\": " + hills + ", \"title\": \"Atlas\", \"chapterName\": \"\", \"description\": \"Hills\", "
            "\"note\": \"\", \"category\": \"Walks\", \"categoryId\": " + walks + ", \"chapter\": 3, \"position\": 7}, "
            "{\"id\": " + rivers + ", \"title\": \"Atlas\", \"chapterName\": \"Rivers\", \"description\": \"Rivers\", "
            "\"note\": \"wet\", \"category\": \"Travel\", \"categoryId\": " + travel +
                ", \"chapter\": 2, \"position\": 120}]");
  EXPECT_NE(Ok({"bookmarks", "--title", "Atlas", "--category", "Travel", "--json"}).find("\"id\": " + rivers + ","),
            std::string::npos);
  EXPECT_EQ(Ok({"bookmarks", "--title", "atlas", "--json"}), "[]");  // exact title names

  // Deleting a category leaves its bookmarks Unfiled.
  Ok({"category", "delete", travel});
  EXPECT_EQ(Ok({"bookmarks", "--category", "Unfiled", "--json"}).find("Travel"), std::string::npos);
  // The bookmark itself must survive its category.
  EXPECT_NE(Ok({"bookmarks", "--category", "Unfiled", "--json"}).find("\"id\": " + rivers), std::string::npos);
  Ok({"bookmark", "delete", genesis});
  EXPECT_EQ(Ok({"bookmarks", "--json"}).find("Genesis"), std::string::npos);
}

// The messages are compared whole: the program, the command's words, then the reason. The code is
// 1 even for an empty name, since the command line itself is complete.
TEST_F(NotesCommands, RefusalsExitWithTheDialogsMessage) {
  const std::string walks = Ok({"category", "add", "Walks"});
  Ok({"category", "add", "Runs"});
  // The cases give --device themselves, because Ok would report their exit code and message as
  // failures.
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"category", "add", "--device", device, "Walks"}, "qtitle category add: a category named 'Walks' exists already\n"},
      {{"category", "add", "--device", device, ""}, "qtitle category add: a category needs a name\n"},
      {{"category", "rename", "--device", device, walks, "Runs"},
       "qtitle category rename: a category named 'Runs' exists already\n"},
      {{"category", "delete", "--device", device, "999"}, "qtitle category delete: there is no category 999\n"},
      {{"bookmark", "add", "--device", device, "Atlas", "1", "0", ""},
       "qtitle bookmark add: Please enter in a bookmark description.\n"},
      {{"bookmark", "delete", "--device", device, "999"}, "qtitle bookmark delete: there is no bookmark 999\n"},
      {{"annotation", "edit", "--device", device, "999", "x"}, "qtitle annotation edit: there is no annotation 999\n"},
      {{"bookmarks", "--device", device, "--category", "Nope", "--json"}, "qtitle bookmarks: there is no category 'Nope'\n"},
  };
  for (const auto& c : cases) {
    const auto r = RunQtitle(c.args);
    EXPECT_EQ(r.code, 1) << c.err;
    EXPECT_EQ(r.err, c.err);
  }
  // A damaged system.db is a message, not a crash, and stays as it was.
  platform::testing::TempDir other;
  // A file of plain x characters under the database's name, which cannot be opened as one.
  other.Write("system.db", std::string(4096, 'x'));
  const auto r = RunQtitle({"bookmarks", "--device", other.path(), "--json"});
  EXPECT_EQ(r.code, 1);
  EXPECT_FALSE(r.err.empty());
}

// The later position is stored first, so the listing can only be right if it sorts by position: 5
// before 40.
TEST_F(NotesCommands, AnnotationEditsKeepTheirPlaceAndTheExportGroupsByChapter) {
  const std::string late = Ok({"annotate", "Atlas", "2", "40", "late"});
  const std::string early = Ok({"annotate", "Atlas", "2", "5", "early"});
  Ok({"annotate", "Atlas", "0", "1", "first chapter"});
  Ok({"bookmark", "add", "Atlas", "2", "20", "Middle", "--chapter-name", "Rivers"});
  // An edit changes the text alone; the id and position 40 are checked below.
  Ok({"annotation", "edit", late, "later"});
  EXPECT_EQ(Ok({"annotations", "--title", "Atlas", "--chapter", "2", "--json"}),
            "[{\"id\": " + early + ", \"title\": \"Atlas\", \"chapter\": 2, \"position\": 5, \"text\": \"early\"}, "
            "{\"id\": " + late + ", \"title\": \"Atlas\", \"chapter\": 2, \"position\": 40, \"text\": \"later\"}]");
  // Notes and bookmarks of a chapter are merged by position: 5, 20, 40. The name "Rivers" is known
  // from the bookmark alone. Chapter 0 has no bookmark to name it and falls back to "Chapter".
  EXPECT_EQ(Ok({"notes", "export", "--format", "markdown"}),
            "# Notes\n\n## Atlas\n\n### Chapter (chapter 0)\n\n- Note: first chapter\n\n"
            "### Rivers (chapter 2)\n\n- Note: early\n- Bookmark **Middle**\n- Note: later");
  const std::string file = dir / "notes.json";
  Ok({"notes", "export", "--format", "json", "-o", file});
  std::ifstream in(file);
  // The empty braces are the end-of-stream iterator, so the whole file is read, whitespace
  // included.
  const std::string json((std::istreambuf_iterator<char>(in)), {});
  // The title must start at offset 1, right after the opening bracket. The expected text stops
  // before the first id, whose value is not fixed.
  EXPECT_EQ(json.find("{\"title\": \"Atlas\", \"chapters\": [{\"chapter\": 0, \"chapterName\": \"\", \"bookmarks\": [], "
                      "\"annotations\": [{\"id\": "),
            1u) << json;
  Ok({"annotation", "delete", early});
  EXPECT_EQ(Ok({"annotations", "--title", "Atlas", "--chapter", "2", "--json"}).find("early"), std::string::npos);
}

}  // namespace
}  // namespace quorvel::qtitle
