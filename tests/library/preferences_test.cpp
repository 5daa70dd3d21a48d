// Preferences: what the hardware buttons do, read from and written to
// ActionButton.
#include "library/preferences_model.h"

#include <gtest/gtest.h>

#include "library/settings_store.h"
#include "platform/registry_memory.h"

namespace quorvel {
namespace {

// The default 77 is no valid choice, so a value that was never written cannot pass for a stored 0
// or 1.
uint32_t Stored(platform::IRegistry& r) { return ReadSettingNumber(r, kPreferencesSection, kActionButtonValue, 77); }

TEST(Preferences, OpensOnTheStoredValueAndOkWritesTheChoice) {
  platform::MemoryRegistry registry;
  PreferencesModel dlg(registry);
  dlg.Open();
  EXPECT_EQ(dlg.Selection(), 1);  // never written: "Scroll 1 Page"
  dlg.Select(0);
  dlg.Ok();
  EXPECT_EQ(dlg.End(), DialogEnd::kOk);
  EXPECT_EQ(Stored(registry), 0u);

  PreferencesModel again(registry);
  again.Open();
  EXPECT_EQ(again.Selection(), 0);
  again.Select(1);
  // The selection differs from the stored 0 at this point, so a write on closing would show below.
  again.Close();  // closing writes nothing
  EXPECT_EQ(again.End(), DialogEnd::kCancel);
  EXPECT_EQ(Stored(registry), 0u);
}

TEST(Preferences, AValueOutsideTheListSelectsNothingAndOkStoresMinusOne) {
  platform::MemoryRegistry registry;
  WriteSettingNumber(registry, kPreferencesSection, kActionButtonValue, 5);
  PreferencesModel dlg(registry);
  dlg.Open();
  EXPECT_EQ(dlg.Selection(), -1);
  dlg.Ok();
  // The selection -1 is written as it stands; as an unsigned 32-bit number it reads 0xFFFFFFFF and
  // replaces the 5.
  EXPECT_EQ(Stored(registry), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace quorvel
