// Dialog 201 driven like a user through the headless dialog services.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "filters/deinterlace/deinterlace.h"
#include "tests/dialogs/dialog_test_support.h"

namespace {

using Settings = TOVRA_Deinterlace::Settings;

enum : int {
  Bilinear = 2000,
  Interpolate = 2001,
  FileName = 2002,
  Browse = 2003,
  FileMode = 2004,
  Trilinear = 2005,
  MethodGroup = 2006,
  Yadif = 2007,
  DiscardTop = 2008,
  DiscardBottom = 2009,
  Tff = 2010,
  Bff = 2011,
  DiscardGroup = 2012,
  FieldOrderGroup = 2013,
  ShowPreview = 2014,
};

Settings With(uint8_t mode, bool discardBottom = true, bool tff = true, bool fileMode = false,
              const char* name = "") {
  Settings s;
  s.mode = mode;
  s.discardBottom = discardBottom;
  s.topFieldFirst = tff;
  s.fileMode = fileMode;
  std::snprintf(s.fileName, kPathFieldSize, "%s", name);
  return s;
}

bool Same(const Settings& a, const Settings& b) {
  return a.mode == b.mode && a.discardBottom == b.discardBottom &&
         a.topFieldFirst == b.topFieldFirst && a.fileMode == b.fileMode &&
         std::string(a.fileName) == b.fileName;
}

std::string Describe(const Settings& s) {
  return "mode " + std::to_string(s.mode) + " discardBottom " + std::to_string(s.discardBottom) +
         " tff " + std::to_string(s.topFieldFirst) + " fileMode " + std::to_string(s.fileMode) +
         " name '" + s.fileName + "'";
}

// Runs the dialog on `filter` with `script` as the user; answers Configure's result.
bool Configure(TOVRA_Deinterlace& filter, ScriptedUser& user, FilterPreview* preview = nullptr) {
  FilterActivation activation = ActivationWith(preview);
  filter.activation = &activation;
  HeadlessDesktop desktop(user);
  return filter.Configure(desktop.Handle());
}

struct Enabling {
  bool methods, discard, fieldOrder, file;
};

Enabling EnablingOf(const HeadlessDialog& dialog) {
  const auto all = [&](std::initializer_list<int> ids, bool enabled) {
    for (int id : ids)
      if (dialog.IsEnabled(id) != enabled) return false;
    return true;
  };
  const bool methods = dialog.IsEnabled(Bilinear);
  const bool discard = dialog.IsEnabled(DiscardTop);
  const bool fieldOrder = dialog.IsEnabled(Tff);
  const bool file = dialog.IsEnabled(FileName);
  EXPECT_TRUE(all({MethodGroup, Bilinear, Trilinear, Interpolate, Yadif}, methods));
  EXPECT_TRUE(all({DiscardTop, DiscardBottom, DiscardGroup}, discard));
  EXPECT_TRUE(all({Tff, Bff, FieldOrderGroup}, fieldOrder));
  EXPECT_TRUE(all({FileName, Browse}, file));
  return {methods, discard, fieldOrder, file};
}

bool operator==(const Enabling& a, const Enabling& b) {
  return a.methods == b.methods && a.discard == b.discard && a.fieldOrder == b.fieldOrder &&
         a.file == b.file;
}

}  // namespace

TEST(DeinterlaceDialog, OpensWithTheSettingsShownAndGroupsEnabled) {
  struct Case {
    Settings settings;
    std::vector<int> checked;  // every other button of the dialog is clear
    std::string fileText;
    Enabling enabling;
  };
  const Case cases[] = {
      {With(1), {Bilinear, DiscardBottom, Tff}, "", {true, false, false, false}},
      {With(2, false, false), {Trilinear, DiscardTop, Bff}, "", {true, false, false, false}},
      {With(3), {Interpolate, DiscardTop, Tff}, "", {true, true, false, false}},
      {With(4, false), {Interpolate, DiscardBottom, Tff}, "", {true, true, false, false}},
      {With(5, false, false), {Yadif, DiscardBottom, Bff}, "", {true, true, true, false}},
      {With(6), {Yadif, DiscardTop, Tff}, "", {true, true, true, false}},
      {With(9), {DiscardBottom, Tff}, "", {true, false, false, false}},
      {With(1, true, true, false, "kept.txt"),
       {Bilinear, DiscardBottom, Tff},
       "",
       {true, false, false, false}},
      {With(6, true, true, true, "C:\\r.txt"),
       {Yadif, DiscardTop, Tff, FileMode},
       "C:\\r.txt",
       {false, false, false, true}},
  };
  const int buttons[] = {Bilinear,      Trilinear, Interpolate, Yadif,   DiscardTop,
                         DiscardBottom, Tff,       Bff,         FileMode};
  for (const Case& c : cases) {
    SCOPED_TRACE(Describe(c.settings));
    TOVRA_Deinterlace filter;
    filter.settings = c.settings;
    ScriptedUser user([&](HeadlessDialog& dialog) {
      EXPECT_EQ(dialog.Caption(), "TOVRA - Deinterlace");
      for (int id : buttons) {
        const bool expected = std::find(c.checked.begin(), c.checked.end(), id) != c.checked.end();
        EXPECT_EQ(dialog.IsChecked(id), expected) << "button " << id;
      }
      EXPECT_EQ(dialog.Text(FileName), c.fileText);
      EXPECT_TRUE(EnablingOf(dialog) == c.enabling);
      EXPECT_FALSE(dialog.IsEnabled(ShowPreview));  // no preview offered
      dialog.PressCancel();
    });
    EXPECT_FALSE(Configure(filter, user));
    EXPECT_TRUE(Same(filter.settings, c.settings));
  }
}

// What a sequence of clicks leaves in the settings on OK.
TEST(DeinterlaceDialog, OkReadsTheModeInAgreementWithTheDiscardButtons) {
  struct Case {
    const char* what;
    Settings start;
    std::vector<int> clicks;
    std::string typed;  // into the file name edit, before the clicks; empty: untouched
    Settings expected;
  };
  const Case cases[] = {
      {"interpolate, top", With(1), {Interpolate, DiscardTop}, "", With(3, false)},
      {"interpolate, bottom", With(1, false), {Interpolate, DiscardBottom}, "", With(4, true)},
      {"yadif, top", With(1), {Yadif, DiscardTop}, "", With(6, false)},
      {"yadif keeps the shown field", With(3), {Yadif}, "", With(6, false)},
      {"yadif, bottom, bff", With(2), {Yadif, Bff}, "", With(5, true, false)},
      {"bilinear keeps discard and order",
       With(6, false, false),
       {Bilinear},
       "",
       With(1, false, false)},
      {"trilinear", With(4), {Trilinear}, "", With(2)},
      {"untouched script mode 3", With(3), {}, "", With(3, false)},
      {"untouched unknown mode", With(9, false), {}, "", With(9, false)},
      {"file name emptied outside file mode",
       With(1, true, true, false, "old.txt"),
       {},
       "",
       With(1)},
      {"file mode takes the edit",
       With(1),
       {FileMode},
       "D:\\a\\b.txt",
       With(1, true, true, true, "D:\\a\\b.txt")},
      {"file mode off empties the name",
       With(2, true, true, true, "x.txt"),
       {FileMode},
       "",
       With(2)},
      {"file name typed after ticking",
       With(2, true, true, true, "x.txt"),
       {},
       "y.txt",
       With(2, true, true, true, "y.txt")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TOVRA_Deinterlace filter;
    filter.settings = c.start;
    ScriptedUser user([&](HeadlessDialog& dialog) {
      if (!c.typed.empty()) {
        const bool wasEnabled = dialog.IsEnabled(FileName);
        if (!wasEnabled) dialog.Click(FileMode);  // the edit only takes text in file mode
        dialog.Type(FileName, c.typed);
        if (!wasEnabled) dialog.Click(FileMode);
      }
      for (int id : c.clicks) dialog.Click(id);
      dialog.PressOk();
    });
    EXPECT_TRUE(Configure(filter, user));
    EXPECT_TRUE(Same(filter.settings, c.expected)) << Describe(filter.settings);
  }
}

TEST(DeinterlaceDialog, EnablingFollowsTheClicks) {
  TOVRA_Deinterlace filter;
  ScriptedUser user([&](HeadlessDialog& dialog) {
    const std::pair<int, Enabling> steps[] = {
        {Interpolate, {true, true, false, false}}, {Yadif, {true, true, true, false}},
        {FileMode, {false, false, false, true}},   {FileMode, {true, true, true, false}},
        {Trilinear, {true, false, false, false}},  {Bilinear, {true, false, false, false}},
    };
    for (const auto& [click, enabling] : steps) {
      dialog.Click(click);
      EXPECT_TRUE(EnablingOf(dialog) == enabling) << "after clicking " << click;
    }
    dialog.PressCancel();
  });
  Configure(filter, user);
}

// Mode buttons set the chain up again (buffers and lag depend on the method); the discard and
// field-order buttons redraw the frame. Each refresh sees the settings as read at that moment.
TEST(DeinterlaceDialog, PreviewRestartsOnMethodsAndRedrawsOnFields) {
  TOVRA_Deinterlace filter;
  RecordingPreview preview;
  std::vector<uint8_t> modesSeen;
  std::vector<bool> orderSeen;
  preview.onRefresh = [&] {
    modesSeen.push_back(filter.settings.mode);
    orderSeen.push_back(filter.settings.topFieldFirst);
  };
  WindowHandle window = nullptr, button = nullptr;
  ScriptedUser user([&](HeadlessDialog& dialog) {
    window = dialog.Window();
    button = dialog.ControlWindow(ShowPreview);
    EXPECT_TRUE(dialog.IsEnabled(ShowPreview));
    dialog.Click(ShowPreview);
    dialog.Click(Yadif);
    dialog.Click(DiscardTop);
    dialog.Click(Bff);
    dialog.Click(Interpolate);
    dialog.Click(DiscardBottom);
    dialog.PressCancel();
  });
  EXPECT_FALSE(Configure(filter, user, &preview));
  using Call = RecordingPreview::Call;
  const std::vector<Call> expected = {
      {RecordingPreview::Bind, button},   {RecordingPreview::Toggle, window},
      {RecordingPreview::Chain, nullptr}, {RecordingPreview::Frame, nullptr},
      {RecordingPreview::Frame, nullptr}, {RecordingPreview::Chain, nullptr},
      {RecordingPreview::Frame, nullptr}, {RecordingPreview::Bind, nullptr},
  };
  EXPECT_EQ(preview.calls, expected);
  EXPECT_EQ(modesSeen, (std::vector<uint8_t>{5, 6, 6, 3, 4}));
  EXPECT_EQ(orderSeen, (std::vector<bool>{true, true, false, false, false}));
  EXPECT_TRUE(Same(filter.settings, Settings{}));  // Cancel undid what the preview showed
}

// Without a preview the buttons still work and nothing else happens.
TEST(DeinterlaceDialog, WorksWithoutAPreview) {
  TOVRA_Deinterlace filter;
  ScriptedUser user([&](HeadlessDialog& dialog) {
    dialog.Click(ShowPreview);  // greyed: ignored
    dialog.Click(Yadif);
    dialog.Click(DiscardTop);
    dialog.PressOk();
  });
  EXPECT_TRUE(Configure(filter, user));
  EXPECT_EQ(filter.settings.mode, 6);
}

TEST(DeinterlaceDialog, TickingFileModeTakesTheEditAtOnce) {
  TOVRA_Deinterlace filter;
  filter.settings = With(1, true, true, true, "first.txt");
  ScriptedUser user([&](HeadlessDialog& dialog) {
    dialog.Type(FileName, "second.txt");
    EXPECT_STREQ(filter.settings.fileName, "first.txt");  // typing alone changes nothing yet
    dialog.Click(FileMode);
    EXPECT_FALSE(filter.settings.fileMode);
    dialog.Click(FileMode);
    EXPECT_TRUE(filter.settings.fileMode);
    EXPECT_STREQ(filter.settings.fileName, "second.txt");
    dialog.PressCancel();
  });
  EXPECT_FALSE(Configure(filter, user));
  EXPECT_STREQ(filter.settings.fileName, "first.txt");
  EXPECT_TRUE(filter.settings.fileMode);
}

TEST(DeinterlaceDialog, BrowseUsesTheTextFileChooser) {
  struct Case {
    std::optional<std::string> answer;
    std::string editAfter;
    std::string nameAfterOk;
  };
  const Case cases[] = {
      {"C:\\clips\\ranges.txt", "C:\\clips\\ranges.txt", "C:\\clips\\ranges.txt"},
      // A cancelled choice empties the stored name but leaves the edit, which OK then reads.
      {std::nullopt, "typed.txt", "typed.txt"},
  };
  for (const Case& c : cases) {
    TOVRA_Deinterlace filter;
    filter.settings = With(1, true, true, true, "old.txt");
    ScriptedUser user([&](HeadlessDialog& dialog) {
      dialog.Type(FileName, "typed.txt");
      dialog.Click(Browse);
      EXPECT_STREQ(filter.settings.fileName, c.answer ? c.answer->c_str() : "");
      EXPECT_EQ(dialog.Text(FileName), c.editAfter);
      dialog.PressOk();
    });
    user.fileAnswers.push_back(c.answer);
    EXPECT_TRUE(Configure(filter, user));
    ASSERT_EQ(user.requests.size(), 1u);
    EXPECT_EQ(user.requests[0].title, "Select File");
    EXPECT_EQ(user.requests[0].filterName, "Text Files");
    EXPECT_EQ(user.requests[0].filterPattern, "*.txt");
    EXPECT_TRUE(user.requests[0].promptToCreate);
    EXPECT_EQ(user.requests[0].capacity, kPathFieldSize);
    EXPECT_STREQ(filter.settings.fileName, c.nameAfterOk.c_str());
  }
}
