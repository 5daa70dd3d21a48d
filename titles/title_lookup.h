// Finding an installed title by a link's target title.
//
// A link names its target title either as "#" followed by a title ID in
// decimal or by the title's name. The decoder asks an ITitleLookup whether
// such a title is installed and drops links to titles that are not; the
// reader's catalogue answers it, tools and tests use TitleListLookup.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvel {

class ITitleLookup {
 public:
  virtual ~ITitleLookup() = default;
  // Whether an installed title answers to targetTitle (the link's bytes,
  // never empty).
  virtual bool IsInstalled(std::string_view targetTitle) = 0;
};

// Whether targetTitle refers to a title by its ID ("#" first).
inline bool IsTitleIdTarget(std::string_view targetTitle) {
  return !targetTitle.empty() && targetTitle.front() == '#';
}

// "#" + text names the title whose ID, printed as a signed 32-bit decimal
// ("%ld" of a 32-bit long, so IDs from 2^31 up print negative), equals the
// text exactly. An ID that prints as "0" never matches.
bool TargetMatchesTitleId(std::string_view targetTitle, uint32_t titleId);

// Any other target names the title whose name equals it without regard to
// case. The target's bytes are read through the device code page, as the
// title names are.
bool TargetMatchesTitleName(std::string_view targetTitle, std::u16string_view titleName);

// A lookup for which every title is installed (when links do not matter).
class AnyTitleInstalled : public ITitleLookup {
 public:
  bool IsInstalled(std::string_view) override { return true; }
};

// A lookup over a fixed list of titles, searched in order.
class TitleListLookup : public ITitleLookup {
 public:
  struct Entry {
    std::u16string name;
    uint32_t titleId = 0;
  };

  TitleListLookup() = default;
  explicit TitleListLookup(std::vector<Entry> titles) : titles_(std::move(titles)) {}
  void Add(std::u16string name, uint32_t titleId) { titles_.push_back({std::move(name), titleId}); }

  // The position of the first title that targetTitle matches, or -1.
  int Find(std::string_view targetTitle) const;
  bool IsInstalled(std::string_view targetTitle) override { return Find(targetTitle) >= 0; }

 private:
  std::vector<Entry> titles_;
};

}  // namespace quorvel
