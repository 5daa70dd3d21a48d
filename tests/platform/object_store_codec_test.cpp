// Decoding stored properties that are damaged or of the wrong size.
#include "platform/object_store_codec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvel::platform {
namespace {

// Builds one stored entry: the identifier and the value's length in bytes, both as four bytes with
// the lowest first, then the value. A length of 4 becomes 04 00 00 00.
std::string Entry(CEPROPID id, const std::string& value) {
  std::string out;
  for (uint32_t v : {id, static_cast<uint32_t>(value.size())})
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
  return out + value;
}

std::vector<CEPROPID> Ids(const DecodedProps& d) {
  std::vector<CEPROPID> ids;
  for (const CePropVal& v : d.values) ids.push_back(v.propid);
  return ids;
}

TEST(ObjectStoreCodec, SkipsEntriesThatDoNotFitTheirTypeAndStopsAtOneRunningPastTheEnd) {
  const CEPROPID s = MakePropId(0, kCevtLpwstr), n = MakePropId(1, kCevtI4), u = MakePropId(2, kCevtUi2);
  const std::string good = Entry(s, std::string("a\0b\0", 4));
  // An entry that does not fit its type is stepped over by its length, so later ones still decode.
  // "length past the end" keeps 10 of the 12 bytes: the 8-byte header and two of the four value
  // bytes. The huge length would wrap round if it were added to a 32-bit offset.
  const struct {
    const char* what;
    std::string bytes;
    std::vector<CEPROPID> kept;
  } cases[] = {
      {"well formed", good + Entry(n, std::string(4, '\x01')) + Entry(u, std::string(2, '\x02')), {s, n, u}},
      {"number of the wrong size", Entry(n, std::string(2, 'x')) + Entry(u, std::string(4, 'x')) + good, {s}},
      {"odd string length", Entry(s, "abc") + Entry(n, std::string(4, 'x')), {n}},
      {"unknown type", Entry(MakePropId(3, 64), std::string(8, 'x')) + good, {s}},
      {"repeated identifier", good + Entry(s, std::string("z\0", 2)), {s}},
      {"length past the end", good + Entry(n, std::string(4, 'x')).substr(0, 10), {s}},
      {"huge length", good + Entry(s, "").substr(0, 4) + "\xff\xff\xff\xff", {s}},
      {"header cut short", good + "\x01\x02\x03", {s}},
      {"empty", "", {}},
  };
  for (const auto& c : cases) {
    DecodedProps d;
    DecodeProps(c.bytes, d);
    EXPECT_EQ(Ids(d), c.kept) << c.what;
  }
  DecodedProps d;
  DecodeProps(good, d);
  EXPECT_EQ(d.values[0].lpwstr, u"ab");
}

TEST(ObjectStoreCodec, MergedRecordsDecodeToWhatWasWritten) {
  const CEPROPID s = MakePropId(0, kCevtLpwstr), i2 = MakePropId(1, kCevtI2);
  const CePropVal first[] = {CePropVal::String(s, u"one"), CePropVal::I2(i2, -2)};
  const CePropVal second[] = {CePropVal::String(s, u"two")};
  DecodedProps d;
  // The merge replaces s where it stands and keeps i2, so the values come back in the order of
  // first.
  DecodeProps(MergeProps(MergeProps({}, first), second), d);
  ASSERT_EQ(d.values.size(), 2u);
  EXPECT_EQ(d.values[0].lpwstr, u"two");
  EXPECT_EQ(d.values[1].iVal, -2);
}

}  // namespace
}  // namespace quorvel::platform
