/*
 * Opens the Chroma Shift settings dialog on a headless desktop and lets a scripted user work it in
 * place of a person. Each test puts an activation on the filter, builds the user from a lambda,
 * hands the user to the desktop and then calls Configure, which runs the script before it returns.
 * What the script saw goes into captured locals, and most of it is compared afterwards together
 * with the settings left in the filter. Cancel has to leave those settings as they were when the
 * dialog opened.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "filters/geometry/chroma_shift.h"
#include "filters/geometry/chroma_shift_controls.h"
#include "tests/dialogs/dialog_test_support.h"

namespace {

using Settings = TOVRA_ChromaShift::Settings;

// Puts the six settings in the order of the Config script line, with the flags as 0 or 1, so that
// one vector comparison covers both planes. The brace list for Settings itself begins with the two
// shifts, so the two orders must not be mixed up.
std::vector<int> Fields(const Settings& s) {
  return {s.cbEnabled, s.cbLeft, s.cbShift, s.crEnabled, s.crLeft, s.crShift};
}

TEST(ChromaShiftDialog, ShowsEachPlaneAndReadsItBack) {
  struct Case {
    const char* what;
    std::vector<int> clicks;
    // nullopt leaves the edit alone, while an empty string is typed and clears it. The third case
    // needs that difference: the cleared Cb edit is no number, so the shift stays at 3.
    std::optional<std::string> cbShift, crShift;
    int button;
    std::vector<int> expected;  // Cb on, left, shift, Cr on, left, shift
  };
  // The dialog opens on Cb 3 to the left, Cr disabled with 5 to the right.
  const Settings opened{3, 5, true, false, true, false};
  // The shift keeps its low 16 bits: 65538 is 65536 + 2, so 2 is stored.
  const Case cases[] = {
      {"untouched", {}, std::nullopt, std::nullopt, ControlOk, {1, 1, 3, 0, 0, 5}},
      {"Cb to the right, Cr on and left",
       {CbRightButton, CrEnableBox, CrLeftButton},
       "4",
       "65538",
       ControlOk,
       {1, 0, 4, 1, 1, 2}},
      {"Cb off, its shift not a number",
       {CbEnableBox},
       "",
       std::nullopt,
       ControlOk,
       {0, 1, 3, 0, 0, 5}},
      {"cancel", {CbEnableBox, CrEnableBox}, "9", "9", ControlCancel, {1, 1, 3, 0, 0, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TOVRA_ChromaShift filter;
    filter.settings = opened;
    FilterActivation activation = ActivationWith(nullptr);
    filter.activation = &activation;
    // Filled in a fixed order: six check states, eight enabled states, then the preview button, 15
    // in all. The expected vector below must follow the same order.
    std::vector<bool> opening;
    ScriptedUser user([&](HeadlessDialog& dialog) {
      EXPECT_EQ(dialog.Text(CbShiftEdit), "3");
      EXPECT_EQ(dialog.Text(CrShiftEdit), "5");
      for (int id :
           {CbEnableBox, CbLeftButton, CbRightButton, CrEnableBox, CrLeftButton, CrRightButton})
        opening.push_back(dialog.IsChecked(id));
      for (int id : {CbShiftEdit, CbLeftButton, CbRightButton, CbPixelsLabel, CrShiftEdit,
                     CrLeftButton, CrRightButton, CrPixelsLabel})
        opening.push_back(dialog.IsEnabled(id));
      // Without a preview the button stays greyed.
      opening.push_back(dialog.IsEnabled(ChromaShiftPreviewButton));
      for (int id : c.clicks) dialog.Click(id);
      if (c.cbShift) dialog.Type(CbShiftEdit, *c.cbShift);
      if (c.crShift) dialog.Type(CrShiftEdit, *c.crShift);
      dialog.Click(c.button);
    });
    HeadlessDesktop desktop(user);
    // Configure returns true for OK and false for Cancel.
    EXPECT_EQ(filter.Configure(desktop.Handle()), c.button == ControlOk);
    EXPECT_EQ(opening,
              (std::vector<bool>{true, true, false, false, false, true,  //
                                 true, true, true, true, false, false, false, false, false}));
    EXPECT_EQ(Fields(filter.settings), c.expected);
  }
}

TEST(ChromaShiftDialog, TheCheckBoxEnablesItsPlanesControls) {
  TOVRA_ChromaShift filter;
  FilterActivation activation = ActivationWith(nullptr);
  filter.activation = &activation;
  std::vector<bool> seen;
  ScriptedUser user([&](HeadlessDialog& dialog) {
    dialog.Click(CbEnableBox);
    for (int id : {CbShiftEdit, CbLeftButton, CbRightButton, CbPixelsLabel, CrShiftEdit})
      seen.push_back(dialog.IsEnabled(id));
    dialog.Click(CbEnableBox);
    seen.push_back(dialog.IsEnabled(CbShiftEdit));
    dialog.PressCancel();
  });
  HeadlessDesktop desktop(user);
  EXPECT_FALSE(filter.Configure(desktop.Handle()));
  // The first four entries are Cb controls greyed by the first click, the fifth shows that Cr is
  // untouched, and the last that a second click brings Cb back.
  EXPECT_EQ(seen, (std::vector<bool>{false, false, false, false, true, true}));
}

// Every change of a check box, direction or shift redraws the preview with the settings as
// they stand; Cancel then puts back all six.
TEST(ChromaShiftDialog, EveryChangeRefreshesThePreviewAndCancelRestores) {
  TOVRA_ChromaShift filter;
  RecordingPreview preview;
  FilterActivation activation = ActivationWith(&preview);
  filter.activation = &activation;
  std::vector<std::vector<int>> seen;
  // Reads the filter at the moment of the refresh, so a setting stored only after the redraw would
  // show up here with its old value.
  preview.onRefresh = [&] { seen.push_back(Fields(filter.settings)); };
  WindowHandle previewButton = nullptr, dialogWindow = nullptr;
  ScriptedUser user([&](HeadlessDialog& dialog) {
    previewButton = dialog.ControlWindow(ChromaShiftPreviewButton);
    dialogWindow = dialog.Window();
    EXPECT_TRUE(dialog.IsEnabled(ChromaShiftPreviewButton));
    dialog.Click(ChromaShiftPreviewButton);
    dialog.Type(CbShiftEdit, "2");
    dialog.Click(CbRightButton);
    dialog.Click(CrRightButton);
    dialog.Type(CrShiftEdit, "12");
    dialog.Click(CrEnableBox);
    dialog.Type(CrShiftEdit, "5");  // greyed now: nothing typed, nothing shown
    dialog.PressCancel();
  });
  HeadlessDesktop desktop(user);
  EXPECT_FALSE(filter.Configure(desktop.Handle()));
  // Five entries for eight actions: the preview button, the typing into the greyed edit and Cancel
  // add none.
  EXPECT_EQ(seen, (std::vector<std::vector<int>>{{1, 1, 2, 1, 1, 7},
                                                 {1, 0, 2, 1, 1, 7},
                                                 {1, 0, 2, 1, 0, 7},
                                                 {1, 0, 2, 1, 0, 12},
                                                 {1, 0, 2, 0, 0, 12}}));
  EXPECT_EQ(Fields(filter.settings), (std::vector<int>{1, 1, 7, 1, 1, 7}));
  ASSERT_GE(preview.calls.size(), 2u);
  // The host gets the button first and a null handle last, so it holds no window of a closed
  // dialog.
  EXPECT_EQ(preview.calls.front(), (RecordingPreview::Call{RecordingPreview::Bind, previewButton}));
  EXPECT_EQ(preview.calls[1], (RecordingPreview::Call{RecordingPreview::Toggle, dialogWindow}));
  EXPECT_EQ(preview.calls.back(), (RecordingPreview::Call{RecordingPreview::Bind, nullptr}));
  // A shift or direction changes only how a frame is drawn, so no change here may restart the
  // filter chain.
  EXPECT_EQ(std::count_if(
                preview.calls.begin(), preview.calls.end(),
                [](const RecordingPreview::Call& c) { return c.kind == RecordingPreview::Chain; }),
            0);
}

}  // namespace
