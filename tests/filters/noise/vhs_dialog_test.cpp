// Dialogs 901 (VHS I) and 151 (VHS II) driven like a user: read on OK only, low 16 bits of the
// levels, the mode buttons, Cancel.
#include <gtest/gtest.h>

#include <string>

#include "filters/noise/vhs.h"
#include "filters/noise/vhs_ii.h"
#include "tests/dialogs/dialog_test_support.h"

namespace {

// Control ids of one dialog, so that a single template can drive both. The id of the first mode
// button comes after those of the other two.
struct Ids {
  const char* caption;
  int level1, level2, mode1, mode2, mode3;
};
constexpr Ids kVhsI{"TOVRA - VHS I Filter", 9000, 9001, 9004, 9002, 9003};
constexpr Ids kVhsII{"TOVRA - VHS II Filter", 1050, 1051, 1054, 1052, 1053};

template <class Filter>
bool Configure(Filter& filter, ScriptedUser& user) {
  FilterActivation activation = ActivationWith(nullptr);
  // The activation is a local whose address stays in the filter, so it is valid for this one call
  // and is set again for the next.
  filter.activation = &activation;
  HeadlessDesktop desktop(user);
  return filter.Configure(desktop.Handle());
}

template <class Filter>
void ChecksDialog(const Ids& ids) {
  {
    Filter filter;
    // A mode other than the default shows that the dialog loads its buttons from the settings.
    filter.settings.mode = 3;
    ScriptedUser user([&](HeadlessDialog& dialog) {
      EXPECT_EQ(dialog.Caption(), ids.caption);
      EXPECT_EQ(dialog.Text(ids.level1), "12");
      EXPECT_EQ(dialog.Text(ids.level2), "16");
      EXPECT_TRUE(dialog.IsChecked(ids.mode3));
      EXPECT_FALSE(dialog.IsChecked(ids.mode1));
      // 65537 is 65536 + 1, so the low 16 bits store 1. The text in the second level is no number
      // and must leave 16.
      dialog.Type(ids.level1, "65537");
      dialog.Type(ids.level2, "not a number");
      dialog.Click(ids.mode2);
      EXPECT_EQ(filter.settings.level1, 12) << "read on OK only";
      dialog.PressOk();
    });
    EXPECT_TRUE(Configure(filter, user));
    EXPECT_EQ(filter.settings.level1, 1);
    EXPECT_EQ(filter.settings.level2, 16);
    EXPECT_EQ(filter.settings.mode, 2);
  }
  // A fresh filter makes the expected values after Cancel the defaults, 12 and mode 1.
  Filter filter;
  ScriptedUser user([&](HeadlessDialog& dialog) {
    dialog.Type(ids.level1, "3");
    dialog.Click(ids.mode3);
    dialog.PressCancel();
  });
  EXPECT_FALSE(Configure(filter, user));
  EXPECT_EQ(filter.settings.level1, 12);
  EXPECT_EQ(filter.settings.mode, 1);
}

TEST(VhsDialogs, ReadOnOkAndRestoredOnCancel) {
  ChecksDialog<TOVRA_VHS>(kVhsI);
  ChecksDialog<TOVRA_VHS_II>(kVhsII);
}

}  // namespace
