// The container writer: what the reader's container sees of its files, and
// the low-level image that tests use to damage them.
#include <gtest/gtest.h>

#include "maker/maker_error.h"
#include "maker/pdb_writer.h"
#include "platform/memory_file_system.h"
#include "titles/pdb_container.h"

namespace quorvel::testing {
namespace {

maker::PdbDatabase ThreeRecords(std::string name) {
  maker::PdbDatabase db;
  db.name = std::move(name);
  db.records = {{{1, 2, 3}}, {{}}, {{9, 9, 9, 9, 9}}};
  return db;
}

TEST(PdbWriter, ReaderSeesNameAndRecords) {
  const std::string name(32, 'N');  // a full field has no zero byte
  platform::MemoryFileSystem fs;
  fs.AddFile("\\t.pdb", maker::WritePdb(ThreeRecords(name)));
  auto file = fs.OpenRead("\\t.pdb");
  PdbContainer c;
  c.Read(*file, "\\t.pdb", 0);
  EXPECT_EQ(DatabaseName(c.Header()), std::u16string(32, u'N'));
  ASSERT_EQ(c.RecordCount(), 3);
  EXPECT_EQ(c.Extent(0).offset, 78u + 3 * 8);  // right after the record list
  EXPECT_EQ(c.Extent(0).size, 3u);
  EXPECT_EQ(c.Extent(1).size, 0u);
  EXPECT_EQ(c.Extent(2).size, 5u);  // the last record runs to the end of the file
  EXPECT_EQ(c.ReadRecord(*file, 2), (std::vector<uint8_t>{9, 9, 9, 9, 9}));
}

// WritePdb copies the records straight into the file; the two steps the
// tests use lay out the same bytes, attributes and unique IDs included.
TEST(PdbWriter, WritingAtOnceGivesWhatTheTwoStepsGive) {
  maker::PdbDatabase db = ThreeRecords("Same");
  db.type = {'T', 'y', 'p', 'e'};
  db.records[0].attributes = 0x40;
  db.records[1].uniqueId = 0x123456;
  db.records[2].attributes = 0x01;
  db.records[2].uniqueId = 0xFEDCBA;
  EXPECT_EQ(maker::WritePdb(db), maker::SerializePdb(maker::LayOutPdb(db)));
  EXPECT_EQ(maker::WritePdb(maker::PdbDatabase{}), maker::SerializePdb(maker::LayOutPdb(maker::PdbDatabase{})));
}

TEST(PdbWriter, RefusesWhatTheHeaderCannotHold) {
  EXPECT_THROW(maker::WritePdb(ThreeRecords(std::string(33, 'N'))), maker::MakerError);
  maker::PdbDatabase many;
  many.records.resize(65536);
  EXPECT_THROW(maker::LayOutPdb(many), maker::MakerError);
}

TEST(PdbWriter, ImageIsWrittenAsItStands) {
  maker::PdbImage image = maker::LayOutPdb(ThreeRecords("X"));
  image.recordCount = 7;
  image.entries[2].offset = 5;  // before the header ends
  image.entries[1].uniqueId = 0xABCDEF;
  const maker::Bytes bytes = maker::SerializePdb(image);
  ASSERT_EQ(bytes.size(), 78u + 24 + 8);
  EXPECT_EQ(bytes[76], 0);
  EXPECT_EQ(bytes[77], 7);
  EXPECT_EQ((std::vector<uint8_t>(bytes.begin() + 78 + 16, bytes.begin() + 78 + 20)),
            (std::vector<uint8_t>{0, 0, 0, 5}));
  EXPECT_EQ((std::vector<uint8_t>(bytes.begin() + 78 + 13, bytes.begin() + 78 + 16)),
            (std::vector<uint8_t>{0xAB, 0xCD, 0xEF}));
}

}  // namespace
}  // namespace quorvel::testing
