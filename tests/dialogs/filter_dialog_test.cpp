/*
 * Tests the behaviour that FilterDialog gives its subclasses, using small dialogs on real
 * templates and a headless desktop. A ScriptedUser acts while Run is open, and a RecordingPreview
 * notes the calls it gets. Clicks travel through the base class to OnCommand, which reads the
 * controls into the settings and refreshes the preview if there is one. OK reads the controls a
 * last time, and Cancel puts the original settings back. The tests then compare Run's result, the
 * settings and the recorded calls.
 */
#include "dialogs/filter_dialog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/dialogs/dialog_test_support.h"

namespace {

// A filter dialog on the Field Shift template: four mode buttons, a file-mode box, the path
// edit with its Browse button, and "Show Preview".
struct FakeSettings {
  // Matches the values paired with the radio buttons in ShowSettings, so the default 2 opens with
  // Bottom checked.
  int mode = 2;
  bool fileMode = false;
  char path[kPathFieldSize] = "old.txt";
  // strcmp stops at the terminator, so bytes left behind it by a longer earlier path do not make
  // two settings differ.
  bool operator==(const FakeSettings& other) const {
    return mode == other.mode && fileMode == other.fileMode && std::strcmp(path, other.path) == 0;
  }
};

enum : int { Top = 5000, Bottom = 5001, BottomTop = 5002, TopBottom = 5003 };
enum : int { FileMode = 5004, PathEdit = 5005, Browse = 5006, ShowPreview = 5007 };

class FakeDialog final : public FilterDialog<FakeSettings> {
 public:
  // checkTwoModes makes ShowSettings check extra mode buttons, a state that clicking could not
  // produce in one radio group.
  FakeDialog(FakeSettings& edited, const FilterActivation* activation, bool checkTwoModes = false)
      : FilterDialog(501, edited, activation, ShowPreview), checkTwoModes_(checkTwoModes) {}

  std::vector<int> commands;  // commands that reached the dialog's own handler

 private:
  void ShowSettings() override {
    // The pairs are deliberately out of control number order, here and in ReadControls, so a
    // result that depended on list order would show up in the tests.
    ShowRadios({{TopBottom, 4}, {Top, 1}, {BottomTop, 3}, {Bottom, 2}}, settings->mode);
    if (checkTwoModes_) {
      // Top is checked last but has the lower number. Reading back 4 for TopBottom therefore shows
      // that the control number decides, not the order of checking.
      Check(TopBottom, true);
      Check(Top, true);
    }
    Check(FileMode, settings->fileMode);
    SetText(PathEdit, settings->path);
  }
  // The path edit is not read back. Text typed there never reaches settings->path in this dialog;
  // only ChooseTextFile changes it.
  void ReadControls() override {
    ReadRadiosInto({{TopBottom, 4}, {Top, 1}, {BottomTop, 3}, {Bottom, 2}}, settings->mode);
    settings->fileMode = Checked(FileMode);
  }
  bool OnCommand(int id) override {
    // Recorded before the switch, so commands the dialog does not handle, such as the path edit's
    // change notice, are counted too.
    commands.push_back(id);
    switch (id) {
      case Top:
      case Bottom:
      case BottomTop:
      case TopBottom:
        ReadAndRefreshFrame();
        return true;
      case FileMode:
        ReadAndRefreshChain();
        return true;
      case Browse:
        ChooseTextFile(settings->path, PathEdit);
        return true;
      default:
        return false;
    }
  }

  const bool checkTwoModes_;
};

// Carries a copy of the commands out of RunFake, because the dialog itself is gone when that
// function returns.
struct Outcome {
  bool accepted;
  std::vector<int> commands;
};

// Runs one dialog from opening to closing. The caller keeps the settings and the user, so both can
// be inspected afterwards; accepted is true for OK and false for Cancel.
Outcome RunFake(FakeSettings& settings, FilterPreview* preview, ScriptedUser& user,
                bool checkTwoModes = false) {
  const FilterActivation activation = ActivationWith(preview);
  FakeDialog dialog(settings, &activation, checkTwoModes);
  HeadlessDesktop desktop(user);
  const bool accepted = dialog.Run(desktop.Handle());
  return {accepted, dialog.commands};
}

}  // namespace

TEST(FilterDialog, PreviewButtonIsBoundWhileThePreviewExists) {
  RecordingPreview preview;
  WindowHandle window = nullptr, button = nullptr;
  ScriptedUser user([&](HeadlessDialog& dialog) {
    // The handles are noted while the dialog is open, for comparison with the recorded calls after
    // it has closed.
    window = dialog.Window();
    button = dialog.ControlWindow(ShowPreview);
    EXPECT_TRUE(dialog.IsEnabled(ShowPreview));
    // The button is already bound when the user gets control, and nothing else has been called.
    EXPECT_EQ(preview.calls,
              (std::vector<RecordingPreview::Call>{{RecordingPreview::Bind, button}}));
    dialog.Click(ShowPreview);
    dialog.Click(ShowPreview);
    dialog.PressOk();
  });
  FakeSettings settings;
  EXPECT_TRUE(RunFake(settings, &preview, user).accepted);
  using C = RecordingPreview::Call;
  // Toggling passes the dialog's window, not the button's. The final Bind with null releases the
  // button as the dialog closes.
  EXPECT_EQ(preview.calls, (std::vector<C>{{RecordingPreview::Bind, button},
                                           {RecordingPreview::Toggle, window},
                                           {RecordingPreview::Toggle, window},
                                           {RecordingPreview::Bind, nullptr}}));
}

TEST(FilterDialog, WithoutAPreviewItsCommandsDoNothing) {
  FakeSettings settings;
  const FakeSettings original = settings;
  ScriptedUser user([&](HeadlessDialog& dialog) {
    EXPECT_FALSE(dialog.IsEnabled(ShowPreview));
    dialog.Click(ShowPreview);
    dialog.Click(Top);       // would refresh the frame
    dialog.Click(FileMode);  // would rebuild the chain
    EXPECT_EQ(settings, original) << "nothing is read while no preview shows it";
    dialog.PressOk();
  });
  const Outcome outcome = RunFake(settings, nullptr, user);
  EXPECT_TRUE(outcome.accepted);
  // Top and FileMode still reach the handler; the click on the greyed preview button leaves no
  // entry.
  EXPECT_EQ(outcome.commands, (std::vector<int>{Top, FileMode}));
  // These values come from the read that OK performs, since the clicks changed nothing in the
  // settings.
  EXPECT_EQ(settings.mode, 1);
  EXPECT_TRUE(settings.fileMode);
}

TEST(FilterDialog, CancelUndoesWhatThePreviewShowed) {
  RecordingPreview preview;
  FakeSettings settings;
  const FakeSettings original = settings;
  std::vector<int> modesShown;
  std::vector<bool> fileModesShown;
  // Samples the settings at the moment of each refresh, which shows that the controls are read
  // before the preview is told.
  preview.onRefresh = [&] {
    modesShown.push_back(settings.mode);
    fileModesShown.push_back(settings.fileMode);
  };
  ScriptedUser user([](HeadlessDialog& dialog) {
    dialog.Click(BottomTop);
    dialog.Click(FileMode);
    dialog.Click(TopBottom);
    dialog.PressCancel();
  });
  EXPECT_FALSE(RunFake(settings, &preview, user).accepted);
  // Starting from mode 2 without file mode, the three clicks give 3 and false, then 3 and true,
  // then 4 and true.
  EXPECT_EQ(modesShown, (std::vector<int>{3, 3, 4}));
  EXPECT_EQ(fileModesShown, (std::vector<bool>{false, true, true}));
  // Index 0 is the binding at opening and index 1 the frame refresh for BottomTop, so index 2
  // belongs to the FileMode click.
  EXPECT_EQ(preview.calls[2].kind, RecordingPreview::Chain);
  EXPECT_EQ(settings, original);
}

TEST(FilterDialog, OkKeepsWhatTheControlsShow) {
  FakeSettings settings;
  ScriptedUser user([](HeadlessDialog& dialog) {
    EXPECT_TRUE(dialog.IsChecked(Bottom));
    EXPECT_EQ(dialog.Text(PathEdit), "old.txt");
    dialog.Click(TopBottom);
    dialog.Click(FileMode);
    dialog.PressOk();
  });
  EXPECT_TRUE(RunFake(settings, nullptr, user).accepted);
  EXPECT_EQ(settings.mode, 4);
  EXPECT_TRUE(settings.fileMode);
}

TEST(FilterDialog, FillingTheControlsSendsTheDialogNothing) {
  // Showing the path sends the edit's change notification; it must not reach the handler.
  FakeSettings settings;
  ScriptedUser user([](HeadlessDialog& dialog) {
    dialog.Type(PathEdit, "typed.txt");
    dialog.PressOk();
  });
  // The single entry comes from typing. A notice let through while the controls were being filled
  // would add a second one.
  EXPECT_EQ(RunFake(settings, nullptr, user).commands, (std::vector<int>{PathEdit}));
}

// In the last case no button is paired with 9, so none is checked and reading leaves 9 in place.
TEST(FilterDialog, RadioButtonsReadInControlNumberOrder) {
  struct Case {
    int startMode;
    bool checkTwo;
    int expected;
  };
  // Two checked buttons: the higher number wins. No checked button: the setting stays.
  const Case cases[] = {{2, false, 2}, {2, true, 4}, {9, false, 9}};
  for (const Case& c : cases) {
    FakeSettings settings;
    settings.mode = c.startMode;
    ScriptedUser user([](HeadlessDialog& dialog) { dialog.PressOk(); });
    RunFake(settings, nullptr, user, c.checkTwo);
    EXPECT_EQ(settings.mode, c.expected) << c.startMode << " " << c.checkTwo;
  }
}

TEST(FilterDialog, BrowseForATextFile) {
  struct Case {
    std::optional<std::string> answer;
    const char* storedPath;
    const char* editText;
  };
  // The last case relies on kPathFieldSize being too small for 300 characters. An accepted dialog
  // still ends with an empty path in both failing cases, because ReadControls does not copy the
  // edit's old text back.
  const Case cases[] = {
      {"/clips/ranges.txt", "/clips/ranges.txt", "/clips/ranges.txt"},
      {std::nullopt, "", "old.txt"},           // cancelled: the path is cleared, the edit stays
      {std::string(300, 'p'), "", "old.txt"},  // a name that does not fit is no choice
  };
  for (const Case& c : cases) {
    FakeSettings settings;
    std::string editText;
    ScriptedUser user([&](HeadlessDialog& dialog) {
      dialog.Click(Browse);
      // The edit's text has to be taken before OK, while the control still exists.
      editText = dialog.Text(PathEdit);
      dialog.PressOk();
    });
    user.fileAnswers.push_back(c.answer);
    EXPECT_TRUE(RunFake(settings, nullptr, user).accepted);
    EXPECT_STREQ(settings.path, c.storedPath);
    EXPECT_EQ(editText, c.editText);
    // Exactly one request must have been made; stopping otherwise keeps the index below valid.
    ASSERT_EQ(user.requests.size(), 1u);
    const ScriptedUser::FileRequest& request = user.requests[0];
    EXPECT_NE(request.owner, nullptr);
    EXPECT_EQ(request.title, "Select File");
    EXPECT_EQ(request.filterName, "Text Files");
    EXPECT_EQ(request.filterPattern, "*.txt");
    EXPECT_TRUE(request.promptToCreate);
    // The chooser is offered the size of the settings' path field, so its answer can be stored
    // there.
    EXPECT_EQ(request.capacity, kPathFieldSize);
  }
}

// A dialog on a template without "Show Preview" (dialog 751): it binds nothing at opening, but
// closing it still releases the host's preview button whenever there is a preview.
class NoButtonDialog final : public FilterDialog<int> {
 public:
  // Leaves out the preview button argument, which is what makes this dialog bind nothing at
  // opening.
  NoButtonDialog(int& edited, const FilterActivation* activation)
      : FilterDialog(751, edited, activation) {}

 private:
  void ShowSettings() override { ShowUnsigned(7051, static_cast<uint32_t>(*settings)); }
  void ReadControls() override { ReadUnsignedInto(7051, *settings); }
};

TEST(FilterDialog, ClosingReleasesThePreviewButtonOfEveryDialog) {
  for (const int button : {ControlOk, ControlCancel}) {
    RecordingPreview preview;
    const FilterActivation activation = ActivationWith(&preview);
    int setting = 4;
    NoButtonDialog dialog(setting, &activation);
    ScriptedUser user([&](HeadlessDialog& open) {
      EXPECT_TRUE(preview.calls.empty()) << "nothing is bound at opening";
      open.Type(7051, "9");
      open.Click(button);
    });
    HeadlessDesktop desktop(user);
    EXPECT_EQ(dialog.Run(desktop.Handle()), button == ControlOk);
    // The typed 9 is kept by OK and dropped by Cancel, which restores 4.
    EXPECT_EQ(setting, button == ControlOk ? 9 : 4);
    EXPECT_EQ(preview.calls,
              (std::vector<RecordingPreview::Call>{{RecordingPreview::Bind, nullptr}}));
  }
  // Without a preview there is nobody to tell.
  int setting = 4;
  const FilterActivation activation = ActivationWith(nullptr);
  NoButtonDialog dialog(setting, &activation);
  ScriptedUser user([](HeadlessDialog& open) { open.PressOk(); });
  HeadlessDesktop desktop(user);
  EXPECT_TRUE(dialog.Run(desktop.Handle()));
}

// A dialog whose edit shows every change in the preview at once (as the colour, median and
// chroma dialogs do). Windows takes the focus off that edit while an ended dialog goes down,
// and the edit's notice reaches the dialog: it must not read the controls again.
class LiveEditDialog final : public FilterDialog<FakeSettings> {
 public:
  LiveEditDialog(FakeSettings& edited, const FilterActivation* activation)
      : FilterDialog(501, edited, activation, ShowPreview) {}

 private:
  void ShowSettings() override { SetText(PathEdit, settings->path); }
  void ReadControls() override {
    // Cuts a long text to the field size and always terminates it.
    std::snprintf(settings->path, kPathFieldSize, "%s", Text(PathEdit).c_str());
  }
  bool OnCommand(int id) override {
    if (id != PathEdit) return false;
    // Each change notice from the edit causes one read and one refresh, so the number of refreshes
    // counts the notices that were acted on.
    ReadAndRefreshFrame();
    return true;
  }
};

TEST(FilterDialog, NoticesAfterTheEndReadNothing) {
  // Builds the command value as Windows does, with the notification code in the high word and the
  // control number in the low word: 0x0200 and 5005 give 0x0200138D.
  constexpr uintptr_t kEditLostFocus = (uintptr_t{0x0200} << 16) | PathEdit;
  for (const int button : {ControlOk, ControlCancel}) {
    RecordingPreview preview;
    const FilterActivation activation = ActivationWith(&preview);
    FakeSettings settings;
    LiveEditDialog dialog(settings, &activation);
    std::vector<std::string> shown;
    preview.onRefresh = [&] { shown.push_back(settings.path); };
    // Starts at a value other than the expected 0, so the check below also fails if the late
    // notice was never sent.
    intptr_t lateAnswer = -1;
    preview.onBind = [&](WindowHandle released) {
      // Releasing the button happens while the dialog is closing, so this callback is the place to
      // deliver a notice after the end.
      if (released == nullptr) lateAnswer = dialog.HandleMessage(DialogCommand, kEditLostFocus, 0);
    };
    ScriptedUser user([&](HeadlessDialog& open) {
      open.Type(PathEdit, "typed.txt");
      if (button == ControlCancel) open.Type(PathEdit, "typed again.txt");
      open.Click(button);
    });
    HeadlessDesktop desktop(user);
    EXPECT_EQ(dialog.Run(desktop.Handle()), button == ControlOk);
    EXPECT_STREQ(settings.path, button == ControlOk ? "typed.txt" : "old.txt");
    EXPECT_EQ(lateAnswer, 0);
    // OK follows one typed text and Cancel follows two, so any further entry would come from the
    // late notice.
    EXPECT_EQ(shown.size(), button == ControlOk ? 1u : 2u) << "no refresh after the end";
  }
}

// A null activation and an activation without a preview both give null, so callers need only one
// check.
TEST(FilterDialog, PreviewOfAnActivation) {
  RecordingPreview preview;
  const FilterActivation with = ActivationWith(&preview), without = ActivationWith(nullptr);
  EXPECT_EQ(PreviewOf(&with), &preview);
  EXPECT_EQ(PreviewOf(&without), nullptr);
  EXPECT_EQ(PreviewOf(nullptr), nullptr);
}
