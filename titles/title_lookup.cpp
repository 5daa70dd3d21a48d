#include "titles/title_lookup.h"

#include "platform/code_page.h"

namespace quorvel {
namespace {

char16_t FoldCase(char16_t c) {
  if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + 0x20);
  // Latin-1 capitals À..Þ except the multiplication sign.
  if (c >= 0x00C0 && c <= 0x00DE && c != 0x00D7) return static_cast<char16_t>(c + 0x20);
  switch (c) {
    case 0x0152: return 0x0153;  // Œ
    case 0x0160: return 0x0161;  // Š
    case 0x017D: return 0x017E;  // Ž
    case 0x0178: return 0x00FF;  // Ÿ
    default: return c;
  }
}

}  // namespace

bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  }
  return true;
}

bool TargetMatchesTitleId(std::string_view targetTitle, uint32_t titleId) {
  if (!IsTitleIdTarget(targetTitle)) return false;
  std::string printed = std::to_string(static_cast<int32_t>(titleId));
  if (printed == "0") return false;
  return targetTitle.substr(1) == printed;
}

bool TargetMatchesTitleName(std::string_view targetTitle, std::u16string_view titleName) {
  // A zero byte cannot be part of a name; the whole field is compared.
  std::u16string target;
  target.reserve(targetTitle.size());
  for (char c : targetTitle) {
    uint8_t b = static_cast<uint8_t>(c);
    if (b == 0) return false;
    target += platform::AnsiToWide(&b, 1);
  }
  return EqualsIgnoringCase(target, titleName);
}

int TitleListLookup::Find(std::string_view targetTitle) const {
  bool byId = IsTitleIdTarget(targetTitle);
  for (size_t i = 0; i < titles_.size(); ++i) {
    const Entry& t = titles_[i];
    if (byId ? TargetMatchesTitleId(targetTitle, t.titleId)
             : TargetMatchesTitleName(targetTitle, t.name)) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

}  // namespace quorvel
