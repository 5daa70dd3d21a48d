// The shared behaviour of device file systems (see file_system_contract.h).
#include "tests/platform/file_system_contract.h"

#include <algorithm>
#include <vector>

namespace quorvel::platform::testing {
namespace {

// Keeps the order of the listing, so the tests that compare names check the order of the entries
// too.
std::vector<std::string> Names(const std::vector<FindData>& found) {
  std::vector<std::string> names;
  for (const FindData& d : found) names.push_back(d.name);
  return names;
}

// Runs f and returns the cause of the FileError it throws.
template <typename F>
FileErrorCause CauseOf(F&& f, std::string* text = nullptr) {
  // An exception of another type passes through. When nothing is thrown, ADD_FAILURE fails the
  // test without stopping it, text stays untouched, and the kGeneric returned matches none of the
  // causes expected here.
  try {
    f();
  } catch (const FileError& e) {
    if (text) *text = e.what();
    return e.cause();
  }
  ADD_FAILURE() << "no FileError thrown";
  return FileErrorCause::kGeneric;
}

// A TEST_P body runs for each file system the fixture is instantiated with, so what is checked
// here binds all of them alike.
TEST_P(FileSystemContract, WritesReadsSeeksAndReportsLength) {
  fs_->CreateDirectory("\\My Documents");
  Put("\\My Documents\\Atlas.pdb", "0123456789");
  auto f = fs_->OpenRead("\\My Documents\\Atlas.pdb");
  EXPECT_EQ(f->GetLength(), 10u);
  char buf[8] = {};
  f->Seek(6);
  // From position 6 of ten bytes only 4 are left, so asking for 8 gives 4 and no error.
  EXPECT_EQ(f->Read(buf, sizeof buf), 4u);  // short read at the end
  EXPECT_EQ(std::string(buf, 4), "6789");
  f->Seek(100);  // past the end is allowed
  EXPECT_EQ(f->Read(buf, sizeof buf), 0u);
  f->Close();
  // Reading after Close must throw; a result of 0 would look like the end of the file.
  EXPECT_THROW(f->Read(buf, 1), FileError);

  // Create truncates an existing file.
  Put("\\My Documents\\Atlas.pdb", "ab");
  // Without truncation the old tail would still be there and this would read "ab23456789".
  EXPECT_EQ(Get("\\My Documents\\Atlas.pdb"), "ab");
}

TEST_P(FileSystemContract, WritingPastTheEndFillsTheGapWithZeros) {
  auto f = fs_->Create("\\gap.bin");
  f->Seek(3);
  f->Write("x", 1);
  f->Close();
  // The length has to be given, because a string made from the bare literal would end at its first
  // zero byte and be empty.
  EXPECT_EQ(Get("\\gap.bin"), std::string("\0\0\0x", 4));
}

TEST_P(FileSystemContract, MatchesNamesWithoutRegardToCaseAndKeepsTheirCase) {
  fs_->CreateDirectory("\\My Documents");
  Put("\\My Documents\\Atlas.pdb", "A");
  EXPECT_EQ(Get("\\MY DOCUMENTS\\atlas.PDB"), "A");
  EXPECT_EQ(Get("My Documents/Atlas.pdb"), "A");  // forward slashes, no leading separator
  EXPECT_TRUE(fs_->Exists("\\my documents"));
  // Writing through another case replaces the same file.
  Put("\\my documents\\ATLAS.pdb", "B");
  // A single entry shows that no second file was made, and it keeps the spelling of its creation
  // although the last write used ATLAS.pdb.
  EXPECT_EQ(Names(fs_->FindFiles("\\My Documents\\*.*")), std::vector<std::string>{"Atlas.pdb"});
  EXPECT_EQ(Get("\\My Documents\\Atlas.pdb"), "B");
  // Latin-1 letters fold too.
  Put("\\Über.pdb", "U");
  EXPECT_EQ(Get("\\über.PDB"), "U");
}

TEST_P(FileSystemContract, FindsEntriesByPattern) {
  fs_->CreateDirectory("\\Books");
  fs_->CreateDirectory("\\Books\\Sub");
  for (const char* name : {"Atlas.pdb", "AtlasI.pdb", "Atlas_fav.pdb", "README", "notes.txt"}) {
    // All files get five bytes, the size checked at the end of this test.
    Put(std::string("\\Books\\") + name, "12345");
  }
  struct Case {
    const char* pattern;
    std::vector<std::string> names;
  };
  // The names are expected in order of their lower-case form: '_' sorts before 'i', so
  // Atlas_fav.pdb comes before AtlasI.pdb, which plain byte order would turn round. A pattern in a
  // missing folder, or below a file, finds nothing and is no error.
  const Case cases[] = {
      {"\\Books\\*.pdb", {"Atlas.pdb", "Atlas_fav.pdb", "AtlasI.pdb"}},
      {"\\books\\*.PDB", {"Atlas.pdb", "Atlas_fav.pdb", "AtlasI.pdb"}},
      {"\\Books\\*.*", {"Atlas.pdb", "Atlas_fav.pdb", "AtlasI.pdb", "notes.txt", "README", "Sub"}},
      {"\\Books\\*", {"Atlas.pdb", "Atlas_fav.pdb", "AtlasI.pdb", "notes.txt", "README", "Sub"}},
      {"\\Books\\?tlas.pdb", {"Atlas.pdb"}},
      {"\\Books\\readme.*", {"README"}},
      {"\\Books\\*I.pdb", {"AtlasI.pdb"}},
      {"\\Books\\Atlas.pdb", {"Atlas.pdb"}},
      {"\\Books\\*.doc", {}},
      {"\\NoSuchFolder\\*.*", {}},
      {"\\Books\\README\\*.*", {}},  // a file is not a folder
  };
  // Without sizes the same entries and folders are found.
  for (auto find : {&IFileSystem::FindFiles, &IFileSystem::FindFilesWithoutSizes}) {
    for (const Case& c : cases) {
      EXPECT_EQ(Names(((*fs_).*find)(c.pattern)), c.names) << c.pattern;
    }
    for (const FindData& d : ((*fs_).*find)("\\Books\\*.*")) {
      EXPECT_EQ(d.isDirectory, d.name == "Sub") << d.name;
    }
  }
  // Sizes are checked for FindFiles alone, since the other call makes no promise about them.
  for (const FindData& d : fs_->FindFiles("\\Books\\*.*")) {
    if (!d.isDirectory) { EXPECT_EQ(d.size, 5u) << d.name; }
  }
  // The root lists its own entries only, nothing from inside Books.
  EXPECT_EQ(Names(fs_->FindFiles("\\*.*")), std::vector<std::string>{"Books"});
}

TEST_P(FileSystemContract, ErrorsCarryTheirCauseAndPath) {
  fs_->CreateDirectory("\\Books");
  Put("\\Books\\a.pdb", "a");
  Put("\\Books\\b.pdb", "b");
  struct Case {
    const char* what;
    std::function<void()> call;
    FileErrorCause cause;
    const char* text;
  };
  // The calls run one after another on the same two files, so a failure that changed something
  // would disturb the rows after it. A null text means that only the cause is fixed. Renaming onto
  // B.PDB collides with b.pdb because case does not count, and the message shows the path as the
  // caller spelled it.
  const Case cases[] = {
      {"open missing", [&] { fs_->OpenRead("\\Books\\x.pdb"); }, FileErrorCause::kFileNotFound,
       "\\Books\\x.pdb was not found."},
      {"open in missing folder", [&] { fs_->OpenRead("\\None\\x.pdb"); },
       FileErrorCause::kFileNotFound, "\\None\\x.pdb was not found."},
      {"open a folder", [&] { fs_->OpenRead("\\Books"); }, FileErrorCause::kAccessDenied,
       "\\Books could not be accessed."},
      {"create in missing folder", [&] { fs_->Create("\\None\\x.pdb"); },
       FileErrorCause::kFileNotFound, nullptr},
      {"create over a folder", [&] { fs_->Create("\\Books"); }, FileErrorCause::kAccessDenied,
       nullptr},
      {"delete missing", [&] { fs_->Delete("\\Books\\x.pdb"); }, FileErrorCause::kFileNotFound,
       nullptr},
      {"delete a folder", [&] { fs_->Delete("\\Books"); }, FileErrorCause::kAccessDenied, nullptr},
      {"rename missing", [&] { fs_->Rename("\\Books\\x.pdb", "\\Books\\y.pdb"); },
       FileErrorCause::kFileNotFound, "\\Books\\x.pdb was not found."},
      {"rename onto existing", [&] { fs_->Rename("\\Books\\a.pdb", "\\Books\\B.PDB"); },
       FileErrorCause::kAlreadyExists, "\\Books\\B.PDB already exists."},
      {"rename into missing folder", [&] { fs_->Rename("\\Books\\a.pdb", "\\None\\a.pdb"); },
       FileErrorCause::kFileNotFound, nullptr},
      {"replace missing", [&] { fs_->Replace("\\Books\\x.pdb", "\\Books\\a.pdb"); },
       FileErrorCause::kFileNotFound, "\\Books\\x.pdb was not found."},
      {"replace a folder", [&] { fs_->Replace("\\Books\\a.pdb", "\\Books"); },
       FileErrorCause::kAccessDenied, nullptr},
      {"folder over a file", [&] { fs_->CreateDirectory("\\Books\\a.pdb"); },
       FileErrorCause::kAlreadyExists, nullptr},
      {"folder in missing folder", [&] { fs_->CreateDirectory("\\None\\Sub"); },
       FileErrorCause::kFileNotFound, nullptr},
      {"write to a file opened for reading",
       [&] { fs_->OpenRead("\\Books\\a.pdb")->Write("x", 1); }, FileErrorCause::kAccessDenied,
       nullptr},
  };
  for (const Case& c : cases) {
    std::string text;
    EXPECT_EQ(CauseOf(c.call, &text), c.cause) << c.what;
    if (c.text) { EXPECT_EQ(text, c.text) << c.what; }
  }
  // Nothing was changed by the failures.
  EXPECT_EQ(Get("\\Books\\a.pdb"), "a");
  EXPECT_EQ(Get("\\Books\\b.pdb"), "b");
}

TEST_P(FileSystemContract, RefusesPathsThatCouldLeaveTheDevice) {
  Put("\\inside.pdb", "i");
  // Dot components are refused and not resolved: "\\a\\..\\inside.pdb" would end at a file inside
  // the device and is still a bad path. A forward slash may separate names but may not start a
  // path. The string with a zero byte needs its length of 16; cut at that byte it would name the
  // existing inside.pdb.
  const std::string hostile[] = {
      "..",
      "\\..",
      "\\..\\x",
      "\\a\\..\\inside.pdb",
      "\\.\\inside.pdb",
      "../inside.pdb",
      "/etc/passwd",
      "C:\\inside.pdb",
      "\\inside.pdb:stream",
      std::string("\\inside.pdb\0.txt", 16),
      "\\in\x01side.pdb",
      "\\inside*.pdb",
      "\\in?side.pdb",
      "\\Books\\*.pdb\\x",
  };
  for (const std::string& path : hostile) {
    EXPECT_EQ(CauseOf([&] { fs_->OpenRead(path); }), FileErrorCause::kBadPath) << path;
    EXPECT_EQ(CauseOf([&] { fs_->Create(path); }), FileErrorCause::kBadPath) << path;
    EXPECT_EQ(CauseOf([&] { fs_->Delete(path); }), FileErrorCause::kBadPath) << path;
    EXPECT_EQ(CauseOf([&] { fs_->CreateDirectory(path); }), FileErrorCause::kBadPath) << path;
    // Exists has to throw here as well; false would present a bad path as a file that is merely
    // absent.
    EXPECT_EQ(CauseOf([&] { fs_->Exists(path); }), FileErrorCause::kBadPath) << path;
    // The source is valid and exists, so the refusal can come only from the target path.
    EXPECT_EQ(CauseOf([&] { fs_->Rename("\\inside.pdb", path); }), FileErrorCause::kBadPath)
        << path;
  }
  // Wildcards are allowed in the last part of a pattern, so these are refused for what stands
  // before it.
  for (const char* pattern : {"\\..\\*.*", "/etc/*", "C:\\*.*", "\\a\\..\\*"}) {
    EXPECT_EQ(CauseOf([&] { fs_->FindFiles(pattern); }), FileErrorCause::kBadPath) << pattern;
  }
  EXPECT_EQ(Get("\\inside.pdb"), "i");
}

TEST_P(FileSystemContract, RenamesDeletesAndCreatesFolders) {
  fs_->CreateDirectory("\\A");
  fs_->CreateDirectory("\\A");  // an existing folder is fine
  fs_->CreateDirectory("\\B");
  Put("\\A\\one.pdb", "1");
  fs_->Rename("\\a\\ONE.pdb", "\\B\\Two.pdb");
  EXPECT_FALSE(fs_->Exists("\\A\\one.pdb"));
  EXPECT_EQ(Get("\\B\\two.pdb"), "1");
  // A rename that changes only case keeps the file under its new name.
  fs_->Rename("\\B\\Two.pdb", "\\B\\TWO.pdb");
  // Rename refuses a target that exists, and without regard to case TWO.pdb is the source itself;
  // that match must not count as a collision.
  EXPECT_EQ(Names(fs_->FindFiles("\\B\\*.*")), std::vector<std::string>{"TWO.pdb"});
  fs_->Delete("\\b\\two.PDB");
  EXPECT_FALSE(fs_->Exists("\\B\\TWO.pdb"));
  EXPECT_TRUE(fs_->FindFiles("\\B\\*.*").empty());
  EXPECT_TRUE(fs_->Exists("\\"));
}

TEST_P(FileSystemContract, IdentifiesEntriesWhateverTheirSpelling) {
  fs_->CreateDirectory("\\A");
  Put("\\A\\one.pdb", "1");
  Put("\\A\\two.pdb", "2");
  const std::string folder = fs_->Identify("\\A");
  // An empty identity means that there is no such entry. Without this check the comparison below
  // could hold between two entries that were both not found.
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(fs_->Identify("\\a\\"), folder);
  EXPECT_EQ(fs_->Identify("\\A\\ONE.pdb"), fs_->Identify("\\a\\one.pdb"));
  EXPECT_NE(fs_->Identify("\\A\\one.pdb"), fs_->Identify("\\A\\two.pdb"));
  EXPECT_NE(fs_->Identify("\\A\\one.pdb"), folder);
  EXPECT_NE(fs_->Identify("\\"), folder);
  EXPECT_EQ(fs_->Identify("\\A\\three.pdb"), "");
  EXPECT_EQ(CauseOf([&] { fs_->Identify("\\..\\A"); }), FileErrorCause::kBadPath);
}

TEST_P(FileSystemContract, ReplaceMovesAFileOverAnotherKeepingItsSpelling) {
  Put("\\Fav.pdb", "old");
  Put("\\new.tmp", "new");
  // Opened before the replacement, so that the end of the test can check what an older handle
  // still reads.
  auto reader = fs_->OpenRead("\\Fav.pdb");
  fs_->Replace("\\new.tmp", "\\FAV.PDB");
  EXPECT_FALSE(fs_->Exists("\\new.tmp"));
  EXPECT_EQ(Get("\\fav.pdb"), "new");
  // Unlike Rename, which gives the file the new spelling, Replace keeps the one already stored:
  // Fav.pdb, not the FAV.PDB passed in.
  EXPECT_EQ(Names(fs_->FindFiles("\\*.*")), std::vector<std::string>{"Fav.pdb"});
  // A file still open keeps what it had.
  char old[3] = {};
  EXPECT_EQ(reader->Read(old, 3), 3u);
  EXPECT_EQ(std::string(old, 3), "old");
  // Onto nothing it is a plain move.
  fs_->Replace("\\Fav.pdb", "\\Moved.pdb");
  EXPECT_EQ(Get("\\Moved.pdb"), "new");
}

TEST_P(FileSystemContract, SeveralHandlesReadOneFile) {
  Put("\\shared.pdb", "old");
  auto reader = fs_->OpenRead("\\shared.pdb");
  // A file open for reading must not keep a second reader out, even one that spells the name
  // differently.
  auto second = fs_->OpenRead("\\SHARED.pdb");
  char c = 0;
  EXPECT_EQ(second->Read(&c, 1), 1u);
  EXPECT_EQ(c, 'o');
  EXPECT_EQ(reader->GetLength(), 3u);
}

}  // namespace
}  // namespace quorvel::platform::testing
