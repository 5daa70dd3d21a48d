/*
 * Turns the stored number into a list position and back.
 */
#include "library/preferences_model.h"

#include "library/settings_store.h"

namespace quorvel {

void PreferencesModel::Open() {
  const uint32_t value = ReadSettingNumber(registry_, kPreferencesSection, kActionButtonValue, kActionButtonDefault);
  selection_ = value < kActionButtonItems.size() ? static_cast<int>(value) : -1;
  end_ = DialogEnd::kOpen;
}

void PreferencesModel::Ok() {
  // With nothing selected, -1 is stored as 0xFFFFFFFF, which Open's range check turns back into no
  // selection.
  WriteSettingNumber(registry_, kPreferencesSection, kActionButtonValue, static_cast<uint32_t>(selection_));
  end_ = DialogEnd::kOk;
}

}  // namespace quorvel
