/*
 * Drives Add Border's settings dialog with a scripted user on a headless desktop and checks what
 * Configure leaves in the settings. Each test gives the filter an activation, builds the desktop
 * around the user and then calls Configure, during which the user's callback acts on the open
 * dialog. Whatever the callback captures is examined after Configure returns.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "filters/geometry/add_border.h"
#include "filters/geometry/add_border_controls.h"
#include "tests/dialogs/dialog_test_support.h"

namespace {

TEST(AddBorderDialog, ReadsSizesAndColoursOnOkAndRestoresThemOnCancel) {
  struct Case {
    const char* what;
    std::optional<std::string> top, left, red, blue;  // nullopt: left as shown
    int button;
    TOVRA_AddBorder::Settings expected;
  };
  // The dialog opens on top 1, bottom 2, left 3, right 4 and colour 10, 20, 30.
  const TOVRA_AddBorder::Settings opened{1, 2, 3, 4, 10, 20, 30};
  // Colours are cut to 8 bits: 257 becomes 1 and 511 becomes 255. Text that is not accepted as a
  // number, "-1" included, leaves the field's old value.
  const Case cases[] = {
      {"typed values", "16", "8", "255", "0", ControlOk, {16, 2, 8, 4, 255, 20, 0}},
      {"untouched", std::nullopt, std::nullopt, std::nullopt, std::nullopt, ControlOk, opened},
      {"colours keep their low 8 bits",
       std::nullopt,
       std::nullopt,
       "257",
       "511",
       ControlOk,
       {1, 2, 3, 4, 1, 20, 255}},
      {"emptied and not numbers", "", "3px", "-1", " ", ControlOk, opened},
      {"cancel", "100", "200", "7", "9", ControlCancel, opened},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TOVRA_AddBorder filter;
    filter.settings = opened;
    RecordingPreview preview;
    FilterActivation activation = ActivationWith(&preview);
    filter.activation = &activation;
    std::vector<std::string> shown;
    // Texts are read before anything is typed, in the same order as the expected list further
    // down.
    ScriptedUser user([&](HeadlessDialog& dialog) {
      for (int id : {AddBorderTopEdit, AddBorderBottomEdit, AddBorderLeftEdit, AddBorderRightEdit,
                     AddBorderRedEdit, AddBorderGreenEdit, AddBorderBlueEdit})
        shown.push_back(dialog.Text(id));
      if (c.top) dialog.Type(AddBorderTopEdit, *c.top);
      if (c.left) dialog.Type(AddBorderLeftEdit, *c.left);
      if (c.red) dialog.Type(AddBorderRedEdit, *c.red);
      if (c.blue) dialog.Type(AddBorderBlueEdit, *c.blue);
      dialog.Click(c.button);
    });
    HeadlessDesktop desktop(user);
    EXPECT_EQ(filter.Configure(desktop.Handle()), c.button == ControlOk);
    EXPECT_EQ(shown, (std::vector<std::string>{"1", "2", "3", "4", "10", "20", "30"}));
    const TOVRA_AddBorder::Settings& s = filter.settings;
    const TOVRA_AddBorder::Settings& e = c.expected;
    // Bottom, right and green are never typed, so they also show whether an edit reached the wrong
    // setting.
    EXPECT_EQ((std::vector<int>{s.top, s.bottom, s.left, s.right, s.red, s.green, s.blue}),
              (std::vector<int>{e.top, e.bottom, e.left, e.right, e.red, e.green, e.blue}));
    // No preview button and no refresh: closing only releases the host's button.
    EXPECT_EQ(preview.calls,
              (std::vector<RecordingPreview::Call>{{RecordingPreview::Bind, nullptr}}));
  }
}

TEST(AddBorderDialog, OpensOnItsTemplateWithItsCaption) {
  TOVRA_AddBorder filter;
  FilterActivation activation = ActivationWith(nullptr);
  filter.activation = &activation;
  std::string caption;
  ScriptedUser user([&](HeadlessDialog& dialog) {
    caption = dialog.Caption();
    dialog.Type(AddBorderTopEdit, "9");  // the user walks away: the dialog is cancelled
  });
  HeadlessDesktop desktop(user);
  EXPECT_FALSE(filter.Configure(desktop.Handle()));
  EXPECT_EQ(caption, "TOVRA - Add Border");
  // The typed 9 must be gone: leaving without a button counts as Cancel, and the filter returns to
  // its initial top border of 0.
  EXPECT_EQ(filter.settings.top, 0);
}

}  // namespace
