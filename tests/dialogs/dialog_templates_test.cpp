/*
 * Checks the dialog templates against tables of expected numbers, captions, kinds and texts,
 * without opening a dialog. Some tests walk the whole list from DialogTemplates() and apply rules
 * to it; others look up a template with FindDialogTemplate and a control with Find, then compare
 * the result with a table row. The tests share no state, but the table-driven ones dereference the
 * looked-up template at once, so they rely on the dialog numbers that the caption test pins down.
 * Renumbering a control means changing it in the tables that name it.
 */
#include "dialogs/dialog_templates.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// Two rectangles overlap when their spans cross on both axes. The strict comparisons let
// neighbours share an edge: a control at x 10 with width 20 ends at 30, and one that starts at x
// 30 does not overlap it.
bool Overlap(const ControlTemplate& a, const ControlTemplate& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Index range of the group that holds control `index` (group start to the next one).
std::pair<size_t, size_t> GroupOf(const DialogTemplate& dialog, size_t index) {
  // The range is half-open, and index must be a valid position. The first loop walks back to the
  // nearest group start or to control 0; the second walks forward from the next control to the
  // following start or the end of the list. With starts at 0 and 3, index 1 gives {0, 3}.
  size_t first = index, end = index + 1;
  while (first > 0 && !dialog.controls[first].StartsGroup()) --first;
  while (end < dialog.controls.size() && !dialog.controls[end].StartsGroup()) ++end;
  return {first, end};
}

// Turns the pointer from Find into a position by subtracting the start of the array, so Find must
// return an element of dialog.controls. The id has to exist: a null result would make the
// subtraction meaningless, which is why the caller asserts on Find first.
size_t IndexOf(const DialogTemplate& dialog, int id) {
  return static_cast<size_t>(dialog.Find(id) - dialog.controls.data());
}

}  // namespace

// Pins the full list of templates: numbers, captions and order. A new template needs a row here,
// at the position where DialogTemplates() returns it.
TEST(DialogTemplates, CaptionsByTemplateNumber) {
  const std::vector<std::pair<int, std::string>> expected = {
      {101, "Saturation\\Hue\\Brightness\\Contrast"},
      {151, "TOVRA - VHS II Filter"},
      {201, "TOVRA - Deinterlace"},
      {251, "TOVRA - Wide Screen Filter"},
      {301, "TOVRA - IVTC Filter"},
      {351, "TOVRA - AutoYUY2"},
      {401, "TOVRA - IVTC Manual"},
      {451, "TOVRA - VHS III Filter"},
      {501, "TOVRA - Field Shift Filter"},
      {551, "TOVRA - Chroma Shift"},
      {601, "TOVRA - Median Filter"},
      {651, "TOVRA - Add Border"},
      {701, "TOVRA - Deinterlace Advanced"},
      {751, "TOVRA - Remove Frames"},
      {801, "TOVRA - Smart Deinterlace"},
      {901, "TOVRA - VHS I Filter"},
  };
  std::vector<std::pair<int, std::string>> actual;
  for (const DialogTemplate* dialog : DialogTemplates())
    actual.emplace_back(dialog->id, dialog->caption);
  // Comparing whole vectors catches a missing, extra or reordered template as well as a wrong
  // caption.
  EXPECT_EQ(actual, expected);
  for (const auto& [id, caption] : expected) {
    // The assertion leaves the test on null, so the next line can dereference the result.
    ASSERT_NE(FindDialogTemplate(id), nullptr) << id;
    EXPECT_EQ(FindDialogTemplate(id)->caption, caption);
  }
  // Numbers without a template must give null. 752 lies right after the existing 751, so a lookup
  // that settled for the nearest number would fail here.
  EXPECT_EQ(FindDialogTemplate(0), nullptr);
  EXPECT_EQ(FindDialogTemplate(752), nullptr);
}

// Applies the same layout rules to each template in the list, so a new template is covered without
// a change to this test.
TEST(DialogTemplates, EveryTemplateIsAWellFormedDialog) {
  for (const DialogTemplate* entry : DialogTemplates()) {
    const DialogTemplate& dialog = *entry;
    SCOPED_TRACE(dialog.id);
    // 1 and 2 are the Windows numbers for OK and Cancel. Both must be present before their kind
    // and text can be compared.
    const ControlTemplate* ok = dialog.Find(1);
    const ControlTemplate* cancel = dialog.Find(2);
    ASSERT_NE(ok, nullptr);
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(ok->kind, ControlKind::DefaultPushButton);
    EXPECT_STREQ(ok->text, "OK");
    EXPECT_EQ(cancel->kind, ControlKind::PushButton);
    EXPECT_STREQ(cancel->text, "Cancel");

    // The set starts empty for each dialog: numbers must be unique inside one dialog, but two
    // dialogs may use the same number, as they all do with 1 and 2.
    std::set<int> ids;
    for (size_t i = 0; i < dialog.controls.size(); ++i) {
      const ControlTemplate& control = dialog.controls[i];
      SCOPED_TRACE(control.id);
      // Controls marked kUnaddressedControl may share that number, because nothing looks them up
      // by it. For the others, insert reports false in its second member when the number was
      // already seen.
      if (control.id != kUnaddressedControl) {
        EXPECT_TRUE(ids.insert(control.id).second);
      }
      EXPECT_GE(control.x, 0);
      EXPECT_GE(control.y, 0);
      EXPECT_GT(control.width, 0);
      EXPECT_GT(control.height, 0);
      // The right and bottom edges may touch the dialog's border but not pass it: in a dialog 200
      // wide, a control at x 150 may be at most 50 wide.
      EXPECT_LE(control.x + control.width, dialog.width);
      EXPECT_LE(control.y + control.height, dialog.height);
      // A radio group holds radio buttons only, so a click never reaches past it.
      if (!control.StartsGroup()) {
        // A control that does not start a group continues the one before it, so both it and its
        // predecessor must be radio buttons. Applied along the list, this means that a group of
        // two or more controls holds nothing else, including the control that starts it.
        EXPECT_EQ(control.kind, ControlKind::RadioButton);
        // The first control in a template has to start a group. Stopping here also keeps the index
        // i - 1 below from wrapping around at 0.
        ASSERT_GT(i, 0u);
        EXPECT_EQ(dialog.controls[i - 1].kind, ControlKind::RadioButton);
      }
      // Group boxes frame other controls; everything else has a place of its own.
      for (size_t j = 0; j < i; ++j) {
        const ControlTemplate& other = dialog.controls[j];
        // True when exactly one of the two is a group box. Such a pair may overlap, since the box
        // is drawn around the other control. Two group boxes, or two controls of other kinds, may
        // not.
        const bool frames =
            (control.kind == ControlKind::GroupBox) != (other.kind == ControlKind::GroupBox);
        if (!frames) {
          EXPECT_FALSE(Overlap(control, other)) << "overlaps " << other.id;
        }
      }
    }
  }
}

// Ties the text "Show Preview" to a fixed list of dialog and control numbers. These buttons start
// disabled in the template and are enabled at run time only when there is a preview, as the filter
// dialog tests show.
TEST(DialogTemplates, PreviewButtonsStartGreyedWherePresent) {
  const std::set<std::pair<int, int>> previewButtons = {{101, 1010}, {201, 2014}, {351, 3062},
                                                        {501, 5007}, {551, 5063}, {601, 6017}};
  for (const DialogTemplate* entry : DialogTemplates()) {
    const DialogTemplate& dialog = *entry;
    for (const ControlTemplate& control : dialog.controls) {
      const bool isPreview = std::string(control.text) == "Show Preview";
      // Works in both directions: the text on an unlisted control fails, and so does a listed
      // number that carries some other text. The key needs both numbers, because a control number
      // is only unique inside its dialog.
      EXPECT_EQ(isPreview, previewButtons.count({dialog.id, control.id}) == 1)
          << dialog.id << "/" << control.id;
      if (isPreview) {
        EXPECT_EQ(control.kind, ControlKind::PushButton);
        EXPECT_TRUE(control.StartsDisabled());
      } else {
        // No other control may start disabled, so a template that greys anything besides the
        // preview button fails here.
        EXPECT_FALSE(control.StartsDisabled()) << dialog.id << "/" << control.id;
      }
    }
  }
}

// Pairs each Browse button with the edit that shows the chosen path. A dialog passes both numbers
// around separately, so swapping them in the template would otherwise go unnoticed.
TEST(DialogTemplates, BrowseButtonsAndTheirPathFields) {
  struct Case {
    int dialog, browse, path;
  };
  const Case cases[] = {{201, 2003, 2002}, {301, 3022, 3021}, {401, 4002, 4001}, {501, 5006, 5005}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dialog);
    const DialogTemplate& dialog = *FindDialogTemplate(c.dialog);
    // Both controls must exist before the checks below dereference them.
    ASSERT_NE(dialog.Find(c.browse), nullptr);
    ASSERT_NE(dialog.Find(c.path), nullptr);
    EXPECT_EQ(dialog.Find(c.browse)->kind, ControlKind::PushButton);
    EXPECT_STREQ(dialog.Find(c.browse)->text, "Browse");
    EXPECT_EQ(dialog.Find(c.path)->kind, ControlKind::Edit);
  }
}

// Each filter's radio buttons, one group per line, in template order: every listed button is a
// radio button of that group and the group holds no other radio button.
TEST(DialogTemplates, RadioGroupsAsTheFiltersReadThem) {
  struct Case {
    int dialog;
    // The numbers stand in template order, which need not be numeric order: dialog 151 lists 1054
    // before 1052 and 1053.
    std::vector<int> group;
  };
  const Case cases[] = {
      {151, {1054, 1052, 1053}},
      {201, {2000, 2005, 2001, 2007}},
      {201, {2008, 2009}},
      {201, {2010, 2011}},
      {301, {3000, 3001}},
      {301, {3010, 3011}},
      {301, {3018, 3019}},
      {351, {3051, 3052, 3053}},
      {351, {3054, 3055, 3056, 3057}},
      {401, {4003, 4004}},
      {451, {4054, 4055, 4056}},
      {451, {4062, 4063, 4064}},
      {451, {4081, 4082}},
      {501, {5000, 5001, 5002, 5003}},
      {551, {5052, 5053}},
      {551, {5058, 5059}},
      {601, {6007, 6008, 6009}},
      {801, {8003, 8004}},
      {901, {9004, 9002, 9003}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.dialog << "/" << c.group.front());
    const DialogTemplate& dialog = *FindDialogTemplate(c.dialog);
    // IndexOf needs a control that exists, so a missing button has to end the test here.
    ASSERT_NE(dialog.Find(c.group.front()), nullptr);
    // The group is found through its first listed button. If the template had an earlier radio
    // button in that group, GroupOf would walk back to it, and the comparison below would show it
    // as an extra entry.
    const auto [first, end] = GroupOf(dialog, IndexOf(dialog, c.group.front()));
    std::vector<int> radios;
    for (size_t i = first; i < end; ++i) {
      // Only radio buttons are collected; a control of another kind inside the range is left to
      // the well-formedness test.
      if (dialog.controls[i].kind == ControlKind::RadioButton)
        radios.push_back(dialog.controls[i].id);
    }
    // Compares members and order together. If 2010 in dialog 201 lost its group start, the group
    // of 2008 would run on and read {2008, 2009, 2010, 2011} instead of {2008, 2009}, and clicking
    // a field order would clear the chosen field.
    EXPECT_EQ(radios, c.group);
  }
}

// The controls each filter's dialog addresses by number, with their kind and text.
TEST(DialogTemplates, NamedControlsOfTheFilters) {
  struct Case {
    int dialog, control;
    ControlKind kind;
    const char* text;  // null: not checked (edits)
  };
  using K = ControlKind;
  // Rows are keyed by number because texts repeat inside a dialog: in 451, "Mode 1" belongs to
  // both 4054 and 4062, and "Level 1" to both 4096 and 4066. Row order does not matter.
  const Case cases[] = {
      {101, 1000, K::Edit, nullptr},
      {101, 1007, K::Edit, nullptr},
      {101, 1001, K::Edit, nullptr},
      {101, 1002, K::Edit, nullptr},
      {101, 1005, K::CheckBox, "Black && White Mode"},
      {101, 1006, K::CheckBox, "Allow 0 to 255 range on YCbCr"},
      {101, 1003, K::Label, "Saturation (+/-)%"},
      {101, 1008, K::Label, "Hue (+/-) °"},
      {151, 1050, K::Edit, nullptr},
      {151, 1051, K::Edit, nullptr},
      {201, 2004, K::CheckBox, "File mode"},
      {201, 2012, K::GroupBox, "Discard"},
      {201, 2013, K::GroupBox, "Field order"},
      {251, 2050, K::Edit, nullptr},
      {251, 2052, K::Edit, nullptr},
      {301, 3002, K::CheckBox, "Output filtering"},
      {301, 3023, K::CheckBox, "Y Only"},
      {301, 3003, K::Edit, nullptr},
      {301, 3005, K::Edit, nullptr},
      {301, 3014, K::Edit, nullptr},
      {301, 3006, K::Edit, nullptr},
      {301, 3017, K::CheckBox, "Manual Mode"},
      {301, 3016, K::CheckBox, "Disable motion map filtering"},
      {351, 3058, K::Edit, nullptr},
      {351, 3059, K::Label, "Threshold"},
      {351, 3061, K::GroupBox, "Output format"},
      {351, 3060, K::GroupBox, "Convert mode"},
      {401, 4000, K::CheckBox, "Invert polarity"},
      {401, 4004, K::RadioButton, "Stable telecine (offset=2)"},
      {451, 4050, K::CheckBox, "Enable Luminance Filter"},
      {451, 4067, K::CheckBox, "Enable DTi on Chrominace (UV)"},
      {451, 4083, K::CheckBox, "Enable DTi on Luminace (Y)"},
      {451, 4077, K::CheckBox, "Enable Chrominance Shift"},
      {451, 4095, K::PushButton, "Default"},
      {451, 4096, K::Label, "Level 1"},
      {451, 4073, K::Edit, nullptr},
      {451, 4090, K::Edit, nullptr},
      {501, 5004, K::CheckBox, "File Mode"},
      {501, 5002, K::RadioButton, "Bottom - Top"},
      {551, 5055, K::CheckBox, "Enable Cb Shift"},
      {551, 5061, K::CheckBox, "Enable Cr Shift"},
      {551, 5051, K::Edit, nullptr},
      {551, 5057, K::Edit, nullptr},
      {551, 5056, K::Label, "Pixels"},
      {551, 5060, K::GroupBox, "Shift"},
      {601, 6006, K::CheckBox, "Setting/Test mode"},
      {601, 6010, K::CheckBox, "Interlace mode"},
      {601, 6013, K::CheckBox, "Disable"},
      {601, 6016, K::Label, "Blue / Cr"},
      {601, 6005, K::Edit, nullptr},
      {651, 6051, K::Edit, nullptr},
      {651, 6057, K::Edit, nullptr},
      {701, 7000, K::CheckBox, "Sharpen"},
      {701, 7001, K::Edit, nullptr},
      {701, 7002, K::Edit, nullptr},
      {751, 7051, K::Edit, nullptr},
      {751, 7053, K::Edit, nullptr},
      {751, 7055, K::Edit, nullptr},
      {801, 8000, K::Edit, nullptr},
      {801, 8005, K::CheckBox, "Disable motion map filtering"},
      {901, 9000, K::Edit, nullptr},
      {901, 9001, K::Edit, nullptr},
      // The rest of the controls the filters describe, with the texts they give.
      {101, 1004, K::Label, "Brightness (+/-)"},
      {101, 1009, K::Label, "Contrast (+/-)%"},
      {151, 1054, K::RadioButton, "1"},
      {151, 1052, K::RadioButton, "2"},
      {151, 1053, K::RadioButton, "3"},
      {201, 2000, K::RadioButton, "Blend fields (Bilinear)"},
      {201, 2005, K::RadioButton, "Blend fields (Trilinear)"},
      {201, 2001, K::RadioButton, "Interpolate"},
      {201, 2007, K::RadioButton, "Yadif"},
      {201, 2006, K::GroupBox, "Method"},
      {201, 2008, K::RadioButton, "Top field"},
      {201, 2009, K::RadioButton, "Bottom field"},
      {201, 2010, K::RadioButton, "TFF"},
      {201, 2011, K::RadioButton, "BFF"},
      {201, 2002, K::Edit, nullptr},
      {301, 3000, K::RadioButton, "Progressive"},
      {301, 3001, K::RadioButton, "Stable telecine (Offset 2)"},
      {301, 3007, K::CheckBox, "Invert polarity"},
      {301, 3008, K::CheckBox, "Stable sequence mode"},
      {301, 3009, K::CheckBox, "Disable deinterlace"},
      {301, 3013, K::CheckBox, "Blend anime mode"},
      {301, 3015, K::CheckBox, "Disable zero mode"},
      {301, 3010, K::RadioButton, "Smart"},
      {301, 3011, K::RadioButton, "Standard"},
      {301, 3018, K::RadioButton, "Bilinear"},
      {301, 3019, K::RadioButton, "Trilinear"},
      {301, 3021, K::Edit, nullptr},
      {351, 3051, K::RadioButton, "YUY2"},
      {351, 3052, K::RadioButton, "UYVY"},
      {351, 3053, K::RadioButton, "Planar 4:2:2"},
      {351, 3054, K::RadioButton, "Progressive"},
      {351, 3055, K::RadioButton, "Interlaced"},
      {351, 3056, K::RadioButton, "Automatic"},
      {351, 3057, K::RadioButton, "Test"},
      {401, 4001, K::Edit, nullptr},
      {401, 4003, K::RadioButton, "Progressive"},
      {451, 4051, K::Edit, nullptr},
      {451, 4052, K::Edit, nullptr},
      {451, 4053, K::Label, "Level 2"},
      {451, 4054, K::RadioButton, "Mode 1"},
      {451, 4055, K::RadioButton, "Mode 2"},
      {451, 4056, K::RadioButton, "Mode 3"},
      {451, 4057, K::GroupBox, "Filter mode"},
      {451, 4058, K::CheckBox, "Enable Chrominance Filter"},
      {451, 4059, K::Edit, nullptr},
      {451, 4060, K::Edit, nullptr},
      {451, 4066, K::Label, "Level 1"},
      {451, 4061, K::Label, "Level 2"},
      {451, 4062, K::RadioButton, "Mode 1"},
      {451, 4063, K::RadioButton, "Mode 2"},
      {451, 4064, K::RadioButton, "Mode 3"},
      {451, 4065, K::GroupBox, "Filter mode"},
      {451, 4068, K::Edit, nullptr},
      {451, 4069, K::Edit, nullptr},
      {451, 4072, K::Edit, nullptr},
      {451, 4071, K::Label, "Size 1"},
      {451, 4070, K::Label, "Size 2"},
      {451, 4075, K::Label, "Level Max"},
      {451, 4074, K::Label, "Level Min"},
      {451, 4076, K::CheckBox, "Chroma/Luma filter first"},
      {451, 4080, K::CheckBox, "Test mode"},
      {451, 4085, K::Edit, nullptr},
      {451, 4086, K::Edit, nullptr},
      {451, 4089, K::Edit, nullptr},
      {451, 4087, K::Label, "Size 1"},
      {451, 4088, K::Label, "Size 2"},
      {451, 4091, K::Label, "Level Max"},
      {451, 4092, K::Label, "Level Min"},
      {451, 4093, K::CheckBox, "Chroma/Luma filter first"},
      {451, 4094, K::CheckBox, "Test mode"},
      {451, 4078, K::Edit, nullptr},
      {451, 4079, K::Label, "Size"},
      {451, 4081, K::RadioButton, "Left"},
      {451, 4082, K::RadioButton, "Right"},
      {451, 4084, K::GroupBox, "Direction"},
      {501, 5000, K::RadioButton, "Top - Top"},
      {501, 5001, K::RadioButton, "Bottom - Bottom"},
      {501, 5003, K::RadioButton, "Top - Bottom"},
      {501, 5005, K::Edit, nullptr},
      {551, 5052, K::RadioButton, "Left"},
      {551, 5053, K::RadioButton, "Right"},
      {551, 5054, K::GroupBox, "Shift"},
      {551, 5058, K::RadioButton, "Left"},
      {551, 5059, K::RadioButton, "Right"},
      {551, 5062, K::Label, "Pixels"},
      {601, 6000, K::Edit, nullptr},
      {601, 6001, K::Edit, nullptr},
      {601, 6002, K::Edit, nullptr},
      {601, 6003, K::Edit, nullptr},
      {601, 6004, K::Edit, nullptr},
      {601, 6011, K::CheckBox, "Disable"},
      {601, 6012, K::CheckBox, "Disable"},
      {601, 6014, K::Label, "Red / Y"},
      {601, 6015, K::Label, "Green / Cb"},
      {601, 6007, K::RadioButton, "Square"},
      {601, 6008, K::RadioButton, "Horizontal"},
      {601, 6009, K::RadioButton, "Vertical"},
      {651, 6052, K::Edit, nullptr},
      {651, 6053, K::Edit, nullptr},
      {651, 6054, K::Edit, nullptr},
      {651, 6055, K::Edit, nullptr},
      {651, 6056, K::Edit, nullptr},
      {801, 8001, K::Edit, nullptr},
      {801, 8002, K::Edit, nullptr},
      {801, 8003, K::RadioButton, "Bilinear"},
      {801, 8004, K::RadioButton, "Trilinear"},
      {901, 9004, K::RadioButton, "1"},
      {901, 9002, K::RadioButton, "2"},
      {901, 9003, K::RadioButton, "3"},
  };
  for (const Case& c : cases) {
    // Names the failing row in the output, for example 451/4096, since all rows share the same
    // checks.
    SCOPED_TRACE(::testing::Message() << c.dialog << "/" << c.control);
    const ControlTemplate* control = FindDialogTemplate(c.dialog)->Find(c.control);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->kind, c.kind);
    if (c.text != nullptr) {
      // The comparison uses the text as stored in the template. Windows shows a doubled ampersand
      // as a single one, so "Black && White Mode" keeps both here.
      EXPECT_STREQ(control->text, c.text);
    }
  }
}

// Edits that take digits only where the filters ask for it; the signed edits of dialog 101 must
// take a minus sign.
TEST(DialogTemplates, DigitsOnlyEdits) {
  // Dialog 101 is visited below but left out of this set on purpose: its edits are then required
  // not to be digits-only, where the others are required to be. Templates that appear in neither
  // list are not checked.
  const std::set<int> digitsOnly = {151, 451, 601, 701, 801, 901};
  for (const int id : {101, 151, 451, 601, 701, 801, 901}) {
    const DialogTemplate& dialog = *FindDialogTemplate(id);
    for (const ControlTemplate& control : dialog.controls) {
      // The digits-only property matters for edits alone, so other kinds are passed over.
      if (control.kind != ControlKind::Edit) continue;
      // count gives 1 for the dialogs in the set and 0 for 101, so one line states both
      // expectations.
      EXPECT_EQ(control.DigitsOnly(), digitsOnly.count(id) == 1) << id << "/" << control.id;
    }
  }
}
