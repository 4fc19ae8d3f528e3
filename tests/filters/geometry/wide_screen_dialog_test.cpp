/*
 * Checks how the Wide Screen dialog shows, reads back and discards its two band heights. A
 * scripted user types into the edits while Configure runs on a headless desktop, and the tests
 * then look at the return value and the filter's settings. The filter needs its activation before
 * Configure is called. Text that is no number leaves the old height, and a cancelled dialog keeps
 * both.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "filters/geometry/wide_screen.h"
#include "filters/geometry/wide_screen_controls.h"
#include "tests/dialogs/dialog_test_support.h"

namespace {}  // namespace

TEST(WideScreenDialog, BandHeightsKeepTheirLow16Bits) {
  // The two edits are read separately, so one bad entry does not spoil the other. 70000 is stored
  // as 70000 - 65536 = 4464. 4294967295 still fits 32 bits and gives 65535, but 4294967296 does
  // not fit and counts as no number, like -3 or 12px.
  struct Case {
    const char* what;
    std::optional<std::string> top, bottom;  // nullopt: left as shown
    int button;
    uint16_t expectedTop, expectedBottom;
  };
  // The dialog opens on top 10, bottom 20.
  const Case cases[] = {
      {"typed values", "16", "32", ControlOk, 16, 32},
      {"untouched", std::nullopt, std::nullopt, ControlOk, 10, 20},
      {"low 16 bits", "65536", "70000", ControlOk, 0, 4464},
      {"largest 32-bit number", "4294967295", "65535", ControlOk, 65535, 65535},
      {"emptied and not numbers", "", "12px", ControlOk, 10, 20},
      {"negative is not a number", "-3", "4294967296", ControlOk, 10, 20},
      {"cancel", "100", "200", ControlCancel, 10, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TOVRA_WideScreen filter;
    filter.settings = {10, 20};
    RecordingPreview preview;
    FilterActivation activation = ActivationWith(&preview);
    filter.activation = &activation;
    std::string shownTop, shownBottom;
    ScriptedUser user([&](HeadlessDialog& dialog) {
      // Read before anything is typed, so these are the values the dialog opened with.
      shownTop = dialog.Text(WideScreenTopSizeEdit);
      shownBottom = dialog.Text(WideScreenBottomSizeEdit);
      if (c.top) dialog.Type(WideScreenTopSizeEdit, *c.top);
      if (c.bottom) dialog.Type(WideScreenBottomSizeEdit, *c.bottom);
      dialog.Click(c.button);
    });
    HeadlessDesktop desktop(user);
    EXPECT_EQ(filter.Configure(desktop.Handle()), c.button == ControlOk);
    EXPECT_EQ(shownTop, "10");
    EXPECT_EQ(shownBottom, "20");
    // Cancel must give 10 and 20 here although 100 and 200 were typed.
    EXPECT_EQ(filter.settings.topSize, c.expectedTop);
    EXPECT_EQ(filter.settings.bottomSize, c.expectedBottom);
    // No preview button and no refresh: closing only releases the host's button.
    EXPECT_EQ(preview.calls,
              (std::vector<RecordingPreview::Call>{{RecordingPreview::Bind, nullptr}}));
  }
}

TEST(WideScreenDialog, OpensOnItsTemplateAndCancelsWithoutAUser) {
  TOVRA_WideScreen filter;
  filter.settings = {3, 4};
  FilterActivation activation = ActivationWith(nullptr);
  filter.activation = &activation;
  std::string caption;
  ScriptedUser user([&](HeadlessDialog& dialog) {
    caption = dialog.Caption();
    dialog.Type(WideScreenTopSizeEdit, "9");  // the user walks away: the dialog is cancelled
  });
  HeadlessDesktop desktop(user);
  EXPECT_FALSE(filter.Configure(desktop.Handle()));
  EXPECT_EQ(caption, "TOVRA - Wide Screen Filter");
  // The typed 9 was never confirmed, so the old height stays.
  EXPECT_EQ(filter.settings.topSize, 3);
  // A null window handle also has to return false and leave the settings alone.
  EXPECT_FALSE(filter.Configure(nullptr));
  EXPECT_EQ(filter.settings.topSize, 3);
}
