// Every built filter's dialog, opened through its configure callback with a host window as
// parent and driven from a second thread as a user would; then the settings are read back
// through the script and settings lines.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "filters/deinterlace/deinterlace_controls.h"
#include "filters/deinterlace/deinterlace_ii_controls.h"
#include "filters/deinterlace/field_shift_controls.h"
#include "filters/deinterlace/smart_deinterlace_controls.h"
#include "filters/framerate/remove_frames_controls.h"
#include "filters/geometry/add_border_controls.h"
#include "filters/geometry/auto_yuy2_controls.h"
#include "filters/geometry/chroma_shift_controls.h"
#include "filters/geometry/wide_screen_controls.h"
#include "filters/noise/vhs_iii_controls.h"
#include "filters/telecine/ivtc_controls.h"
#include "filters/telecine/ivtc_manual_controls.h"
#include "host/tovra_host.h"
#include "tests/dialogs/template_actions.h"
#include "tests/golden/module_under_test.h"
#include "windows/dialog_driver.h"

namespace {

using tovra::PreviewCall;
using tovra::windows::DialogDriver;

// In the tests below the configure callback is expected to answer 0 after OK and 1 after Cancel.
constexpr int kOk = IDOK, kCancel = IDCANCEL;

// A top-level window standing for the host's main window.
class HostWindow {
 public:
  // The system class STATIC spares registering a window class. The style lacks WS_VISIBLE, so the
  // window stays hidden; it has to exist only so that dialogs can be owned by it and be found by
  // that owner.
  HostWindow()
      : window_(CreateWindowExA(0, "STATIC", "TOVRA test host", WS_OVERLAPPEDWINDOW, 0, 0, 320, 200,
                                nullptr, nullptr, GetModuleHandleA(nullptr), nullptr)) {}
  ~HostWindow() { DestroyWindow(window_); }
  // A copy would destroy the same window a second time.
  HostWindow(const HostWindow&) = delete;
  HostWindow& operator=(const HostWindow&) = delete;
  HWND handle() const { return window_; }

 private:
  HWND window_;
};

void SaveScreenshot(const DialogDriver& driver, const char* name) {
  const std::string directory = tovra::windows::ScreenshotDirectory();
  // Without a directory no picture is taken and the test goes on. With one, a picture that cannot
  // be saved fails the test, but the dialog is still driven to its end.
  if (directory.empty()) return;
  EXPECT_TRUE(driver.SaveScreenshot(directory + "\\" + name + ".bmp")) << name;
}

// Opens the filter's dialog on this thread and runs `drive` on a second one; answers what the
// configure callback answered. A driver that leaves the dialog open gets it cancelled.
int ConfigureWhileDriving(tovra::HostedFilter& filter, const char* caption,
                          const std::function<void(DialogDriver&)>& drive) {
  // The parent exists before the thread starts and outlives the join, so its handle stays valid
  // for both threads.
  HostWindow parent;
  // The driver has to start before Configure is called, since that call returns only when the
  // dialog has closed. Until then the driver polls for the window. Capturing by reference holds
  // because the thread is joined before this function returns.
  std::thread driver([&] {
    HWND dialog = tovra::windows::WaitForDialog(caption, parent.handle());
    if (dialog == nullptr) {
      ADD_FAILURE() << "no dialog \"" << caption << "\" owned by the host window";
      return;
    }
    DialogDriver driverOfDialog(dialog);
    // A failing ASSERT inside the drive function leaves only that function. The dialog then stays
    // open, the wait below runs out after half a minute, and the posted cancel lets Configure
    // return instead of hanging the test.
    drive(driverOfDialog);
    if (!tovra::windows::WaitUntilClosed(dialog)) {
      ADD_FAILURE() << "the dialog stayed open";
      PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    }
  });
  const int answer = filter.Configure(parent.handle());
  // After the join, whatever the drive function wrote into the test's variables can be read on
  // this thread without further locking.
  driver.join();
  return answer;
}

// Everything one test needs to run a filter. Members are built in the order they are declared, not
// the order of the initialiser list: the host first, then the module loaded into it, then the
// filter found in that module. They go in reverse, so the filter is gone before the module and the
// host it uses.
struct Instance {
  // The name has to be one the module knows, because the result of Find is dereferenced at once.
  // Leaving out the preview gives a filter whose host offers none.
  explicit Instance(const char* name, FilterPreview* preview = nullptr)
      : module(host), filter(host, *module.Find(name), preview) {}
  tovra::Host host;
  golden::ModuleUnderTest module;
  tovra::HostedFilter filter;
};

// Two runs on one instance. The first ends with OK and must take the sizes; the second ends with
// Cancel and must bring back what the first left, 5 and 34, not the 12 and 34 the script set at
// the start.
TEST(WindowsFilterDialogs, WideScreenKeepsTypedSizesOnOkAndRestoresThemOnCancel) {
  tovra::RecordingPreview preview;
  Instance wide("Wide Sreen", &preview);
  wide.filter.CallScript("Config(12, 34)");
  EXPECT_EQ(ConfigureWhileDriving(wide.filter, "TOVRA - Wide Screen Filter",
                                  [](DialogDriver& d) {
                                    EXPECT_EQ(d.Text(WideScreenTopSizeEdit), "12");
                                    EXPECT_EQ(d.Text(WideScreenBottomSizeEdit), "34");
                                    SaveScreenshot(d, "dialog_251_wide_screen");
                                    d.Type(WideScreenTopSizeEdit, "65541");  // low 16 bits: 5
                                    d.Type(WideScreenBottomSizeEdit, "");    // empty: unchanged
                                    d.Click(kOk);
                                  }),
            0);
  // 65541 is 65536 + 5, so 5 is stored. Emptying the other edit does not store 0: the 34 from the
  // script stays.
  EXPECT_EQ(wide.filter.ScriptLine(), "Config(5, 34)");
  EXPECT_EQ(wide.filter.SettingsLine(), " Top size : 5 Bottom size : 34");

  EXPECT_EQ(ConfigureWhileDriving(wide.filter, "TOVRA - Wide Screen Filter",
                                  [](DialogDriver& d) {
                                    d.Type(WideScreenTopSizeEdit, "99");
                                    d.Type(WideScreenBottomSizeEdit, "77");
                                    d.Click(kCancel);
                                  }),
            1);
  EXPECT_EQ(wide.filter.ScriptLine(), "Config(5, 34)");
  // No preview button: each closing only releases the host's button.
  const PreviewCall release{PreviewCall::BindPreviewButton, nullptr};
  // Compares the whole list, so an extra call of a listed kind would fail as well as a missing
  // one. The two entries are the closing by OK and the closing by Cancel.
  EXPECT_EQ(preview.calls, (std::vector<PreviewCall>{release, release}));
  EXPECT_EQ(preview.reservedCalls, 0);
}

// No script runs first, so the texts read at the beginning, 3, 1 and 5, are the settings a new
// instance starts with.
TEST(WindowsFilterDialogs, RemoveFramesReadsNumbersAndKeepsFieldsThatAreNone) {
  Instance remove("Remove Frames");
  EXPECT_EQ(ConfigureWhileDriving(remove.filter, "TOVRA - Remove Frames",
                                  [](DialogDriver& d) {
                                    EXPECT_EQ(d.Text(RemoveFramesOffsetEdit), "3");
                                    EXPECT_EQ(d.Text(RemoveFramesRemovedEdit), "1");
                                    EXPECT_EQ(d.Text(RemoveFramesPeriodEdit), "5");
                                    SaveScreenshot(d, "dialog_751_remove_frames");
                                    // Zero is a number like any other here and is taken, unlike an
                                    // edit whose text is no number.
                                    d.Type(RemoveFramesOffsetEdit, "0");
                                    d.Type(RemoveFramesRemovedEdit, "2");
                                    d.Type(RemoveFramesPeriodEdit,
                                           "4x");  // not a number: the period stays
                                    d.Click(kOk);
                                  }),
            0);
  // "4x" does not count as 4: the period remains 5. The blank before the second comma belongs to
  // the expected line, which is compared character by character.
  EXPECT_EQ(remove.filter.ScriptLine(), "Config(0, 2 , 5)");

  EXPECT_EQ(ConfigureWhileDriving(remove.filter, "TOVRA - Remove Frames",
                                  [](DialogDriver& d) {
                                    d.Type(RemoveFramesOffsetEdit, "4");
                                    d.Type(RemoveFramesPeriodEdit, "10");
                                    d.Click(kCancel);
                                  }),
            1);
  // The offset 4 and period 10 typed before Cancel must leave no trace in the line.
  EXPECT_EQ(remove.filter.ScriptLine(), "Config(0, 2 , 5)");
}

TEST(WindowsFilterDialogs, DeinterlaceDrivesThePreviewAndReadsMethodFieldAndOrder) {
  tovra::RecordingPreview preview;
  Instance deinterlace("Deinterlace", &preview);
  // Mode 4 with file mode off and an empty path. The dialog must show it as Interpolate with the
  // bottom field discarded, as the checks below expect.
  deinterlace.filter.CallScript("Config(4, 0, \"\")");
  // Filled in by the driver thread and compared after the join with the handles the host received.
  // By then the windows are gone, so the values serve for comparison only.
  HWND dialog = nullptr, previewButton = nullptr;
  EXPECT_EQ(ConfigureWhileDriving(deinterlace.filter, "TOVRA - Deinterlace",
                                  [&](DialogDriver& d) {
                                    dialog = d.window();
                                    previewButton = d.Control(DeinterlacePreviewButton);
                                    EXPECT_TRUE(d.Checked(DeinterlaceInterpolateButton));
                                    EXPECT_TRUE(d.Checked(DeinterlaceDiscardBottomButton));
                                    EXPECT_TRUE(d.Checked(DeinterlaceTopFirstButton));
                                    EXPECT_FALSE(d.Checked(DeinterlaceFileModeBox));
                                    // The discarded field can be chosen for this method while the
                                    // field order is greyed. The file name and its browse button
                                    // are greyed because file mode is off.
                                    EXPECT_TRUE(d.Enabled(DeinterlaceDiscardTopButton));
                                    EXPECT_FALSE(d.Enabled(DeinterlaceTopFirstButton));
                                    EXPECT_FALSE(d.Enabled(DeinterlaceFileNameEdit));
                                    EXPECT_FALSE(d.Enabled(DeinterlaceBrowseButton));
                                    EXPECT_TRUE(d.Enabled(DeinterlacePreviewButton));
                                    SaveScreenshot(d, "dialog_201_deinterlace");
                                    // Yadif has to come first: it is what enables the field order
                                    // buttons, so the click on Bottom First below would otherwise
                                    // go to a greyed button.
                                    d.Click(DeinterlaceYadifButton);
                                    EXPECT_TRUE(d.Enabled(DeinterlaceTopFirstButton));
                                    d.Click(DeinterlaceBottomFirstButton);
                                    d.Click(DeinterlaceDiscardTopButton);
                                    d.Click(DeinterlacePreviewButton);
                                    d.Click(kOk);
                                  }),
            0);
  // The mode number carries both the method and the field order: Yadif with the bottom field first
  // is 6, which the settings line shows as BFF.
  EXPECT_EQ(deinterlace.filter.ScriptLine(), "Config(6, 0, \"\")");
  EXPECT_EQ(deinterlace.filter.SettingsLine(), " Mode : 6 (BFF)");
  // An ASSERT, because front and back on an empty list would be undefined.
  ASSERT_FALSE(preview.calls.empty());
  // The host must get the preview button before any other call and lose it, by a null handle, as
  // the last one, so it keeps no handle to a window that has been destroyed.
  EXPECT_EQ(preview.calls.front(), (PreviewCall{PreviewCall::BindPreviewButton, previewButton}));
  EXPECT_EQ(preview.calls.back(), (PreviewCall{PreviewCall::BindPreviewButton, nullptr}));
  EXPECT_EQ(preview.Count(PreviewCall::RefreshChain), 1u);  // the method changed once
  EXPECT_EQ(preview.Count(PreviewCall::RefreshFrame), 2u);  // field order and discarded field
  EXPECT_EQ(preview.Count(PreviewCall::TogglePreview), 1u);
  for (const PreviewCall& call : preview.calls) {
    // The toggle has to name the dialog itself as its window, whereas binding names the button
    // inside it.
    if (call.kind == PreviewCall::TogglePreview) {
      EXPECT_EQ(call.window, dialog);
    }
  }
  EXPECT_EQ(preview.reservedCalls, 0);
}

// The instance is made without a preview, so the button has to stay disabled. The method chosen
// before Cancel must be undone: the line at the end is that of a new instance, mode 1 with file
// mode off.
TEST(WindowsFilterDialogs, DeinterlaceWithoutPreviewKeepsTheButtonGreyed) {
  Instance deinterlace("Deinterlace");
  EXPECT_EQ(ConfigureWhileDriving(deinterlace.filter, "TOVRA - Deinterlace",
                                  [](DialogDriver& d) {
                                    EXPECT_FALSE(d.Enabled(DeinterlacePreviewButton));
                                    d.Click(DeinterlaceTrilinearButton);
                                    d.Click(kCancel);
                                  }),
            1);
  EXPECT_EQ(deinterlace.filter.ScriptLine(), "Config(1, 0, \"\")");
}

// The file-open dialog of DeinterlaceBrowseButton: its window, its name field and its buttons.
struct FileChooser {
  static constexpr int kFileNameCombo = 0x47C, kFileNameEdit = 0x480, kTypeCombo = 0x470;

  // Waits up to half a minute for a chooser owned by the given dialog. The window is null when
  // none appears, so callers check it before they use the other methods.
  explicit FileChooser(HWND owner) : window(tovra::windows::WaitForDialog("Select File", owner)) {}

  void Choose(const std::string& path) const {
    DialogDriver d(window);
    // The chooser holds the file name either in a combo box or in a plain edit. The combo box is
    // used when the window has one, otherwise the edit.
    d.Paste(GetDlgItem(window, kFileNameCombo) != nullptr ? kFileNameCombo : kFileNameEdit,
            path.c_str());
    // Posted rather than sent, because accepting a name can open a prompt. A sent click would
    // block this thread, which is the one that has to answer the prompt.
    d.ClickAndGoOn(IDOK);
  }
  std::string TypeShown() const {
    HWND types = GetDlgItem(window, kTypeCombo);
    // The list's text can be read only by index, so the selected index is fetched first. The
    // buffer starts zeroed, which makes the result an empty string when no text is copied into it.
    const LRESULT selected = SendMessageA(types, CB_GETCURSEL, 0, 0);
    char text[128] = {};
    SendMessageA(types, CB_GETLBTEXT, static_cast<WPARAM>(selected),
                 reinterpret_cast<LPARAM>(text));
    return text;
  }
  HWND window;
};

std::string WindowsTempFile(const char* name) {
  char directory[MAX_PATH];
  GetTempPathA(MAX_PATH, directory);
  // GetTempPath returns a path that ends in a backslash, so the name can follow directly.
  return std::string(directory) + name;
}

// Doubles each backslash, as paths are written in script lines: C:\a.txt becomes C:\\a.txt.
// Settings lines show the path unchanged and are compared without this.
std::string Escaped(const std::string& path) {
  std::string out;
  for (char c : path) out += c == '\\' ? std::string("\\\\") : std::string(1, c);
  return out;
}

TEST(WindowsFilterDialogs, DeinterlaceBrowseTakesTheChosenFileIntoFileMode) {
  const std::string existing = WindowsTempFile("tovra_dialog_ranges.txt");
  // The file has to exist before the chooser opens, since a missing one brings up a prompt, which
  // the next test covers. The stream is a temporary, so the file is written and closed at the end
  // of this statement.
  std::ofstream(existing) << "0 9 1\n";
  Instance deinterlace("Deinterlace");
  EXPECT_EQ(ConfigureWhileDriving(deinterlace.filter, "TOVRA - Deinterlace",
                                  [&](DialogDriver& d) {
                                    // File mode swaps what can be used: the file name and its
                                    // browse button become enabled, the method and discarded field
                                    // become greyed.
                                    d.Click(DeinterlaceFileModeBox);
                                    EXPECT_TRUE(d.Enabled(DeinterlaceFileNameEdit));
                                    EXPECT_TRUE(d.Enabled(DeinterlaceBrowseButton));
                                    EXPECT_FALSE(d.Enabled(DeinterlaceBilinearButton));
                                    EXPECT_FALSE(d.Enabled(DeinterlaceDiscardTopButton));
                                    // The chooser is modal and runs inside the handling of this
                                    // click. A click that waited for its handling would return
                                    // only after the chooser had closed, and nobody would be left
                                    // to operate it.
                                    d.ClickAndGoOn(DeinterlaceBrowseButton);
                                    const FileChooser chooser(d.window());
                                    ASSERT_NE(chooser.window, nullptr);
                                    // rfind with position 0 tests only the beginning, so the entry
                                    // may go on after "Text Files", for example with a file
                                    // pattern.
                                    EXPECT_EQ(chooser.TypeShown().rfind("Text Files", 0), 0u)
                                        << chooser.TypeShown();
                                    SaveScreenshot(DialogDriver(chooser.window), "file_chooser");
                                    chooser.Choose(existing);
                                    // The edit is read only after the chooser has gone; while it
                                    // is open the dialog still shows the old text.
                                    EXPECT_TRUE(tovra::windows::WaitUntilClosed(chooser.window));
                                    EXPECT_EQ(d.Text(DeinterlaceFileNameEdit), existing);
                                    SaveScreenshot(d, "dialog_201_deinterlace_file_mode");
                                    d.Click(kOk);
                                  }),
            0);
  // The mode stays 1 and the second number turns to 1 for file mode. The path appears with doubled
  // backslashes in the script line and with single ones in the settings line.
  EXPECT_EQ(deinterlace.filter.ScriptLine(), "Config(1, 1, \"" + Escaped(existing) + "\")");
  EXPECT_EQ(deinterlace.filter.SettingsLine(), " File mode : " + existing);
  std::filesystem::remove(existing);
}

TEST(WindowsFilterDialogs, DeinterlaceBrowseAsksBeforeNamingAFileThatDoesNotExist) {
  const std::string missing = WindowsTempFile("tovra_dialog_new_ranges.txt");
  // A file left by an earlier run would keep the prompt from appearing. Removing one that is not
  // there is no error.
  std::filesystem::remove(missing);
  Instance deinterlace("Deinterlace");
  // Two levels of escaping: the C++ literal yields C:\\old.txt in the script, and the script reads
  // that as C:\old.txt, the text expected in the edit below.
  deinterlace.filter.CallScript("Config(1, 1, \"C:\\\\old.txt\")");
  EXPECT_EQ(ConfigureWhileDriving(deinterlace.filter, "TOVRA - Deinterlace",
                                  [&](DialogDriver& d) {
                                    EXPECT_EQ(d.Text(DeinterlaceFileNameEdit), "C:\\old.txt");
                                    d.ClickAndGoOn(DeinterlaceBrowseButton);
                                    const FileChooser chooser(d.window());
                                    ASSERT_NE(chooser.window, nullptr);
                                    chooser.Choose(missing);
                                    // The create prompt: a question box owned by the chooser.
                                    HWND question = nullptr;
                                    // GetLastActivePopup returns the window itself while it has no
                                    // popup, so a different handle means the prompt is up. 1500
                                    // tries at 20 milliseconds give the same half minute as the
                                    // other waits.
                                    for (int i = 0; i < 1500 && question == nullptr; ++i) {
                                      HWND popup = GetLastActivePopup(chooser.window);
                                      if (popup != chooser.window) question = popup;
                                      Sleep(20);
                                    }
                                    ASSERT_NE(question, nullptr);
                                    // Answers the box as its Yes button would. The message is
                                    // posted, so this thread does not wait while the box and then
                                    // the chooser close.
                                    PostMessageA(question, WM_COMMAND, IDYES, 0);
                                    EXPECT_TRUE(tovra::windows::WaitUntilClosed(chooser.window));
                                    // The new name does reach the edit, so the old path in the
                                    // last line of this test can come only from the dialog's
                                    // Cancel.
                                    EXPECT_EQ(d.Text(DeinterlaceFileNameEdit), missing);
                                    d.Click(kCancel);
                                  }),
            1);
  EXPECT_EQ(deinterlace.filter.ScriptLine(), "Config(1, 1, \"C:\\\\old.txt\")");
}

// The counterpart of the test before: here the chooser is cancelled and the dialog confirmed. OK
// reads the edit, so the old path survives only if the cancelled chooser left the edit alone.
TEST(WindowsFilterDialogs, DeinterlaceCancelledChooserLeavesThePathField) {
  Instance deinterlace("Deinterlace");
  deinterlace.filter.CallScript("Config(1, 1, \"C:\\\\old.txt\")");
  EXPECT_EQ(ConfigureWhileDriving(deinterlace.filter, "TOVRA - Deinterlace",
                                  [&](DialogDriver& d) {
                                    d.ClickAndGoOn(DeinterlaceBrowseButton);
                                    const FileChooser chooser(d.window());
                                    ASSERT_NE(chooser.window, nullptr);
                                    DialogDriver(chooser.window).ClickAndGoOn(IDCANCEL);
                                    EXPECT_TRUE(tovra::windows::WaitUntilClosed(chooser.window));
                                    EXPECT_EQ(d.Text(DeinterlaceFileNameEdit), "C:\\old.txt");
                                    d.Click(kOk);
                                  }),
            0);
  EXPECT_EQ(deinterlace.filter.ScriptLine(), "Config(1, 1, \"C:\\\\old.txt\")");
}

TEST(WindowsFilterDialogs, SaturationRefreshesOnEachChangeAndGreysColourInBlackAndWhite) {
  // The numbers are the control ids of this dialog, given here because the test includes no header
  // that names them.
  enum : int { Sat = 1000, Bright = 1001, Contr = 1002, BlackWhite = 1005, Hue = 1007 };
  tovra::RecordingPreview preview;
  Instance saturation("Sat/Hue/Bright/Contr", &preview);
  saturation.filter.CallScript("Config(-20, 45, 10, 30, 0, 0)");
  // The caption really contains backslashes, and the search compares it exactly.
  EXPECT_EQ(ConfigureWhileDriving(saturation.filter, "Saturation\\Hue\\Brightness\\Contrast",
                                  [&](DialogDriver& d) {
                                    EXPECT_EQ(d.Text(Sat), "-20");
                                    EXPECT_EQ(d.Text(Hue), "45");
                                    EXPECT_TRUE(d.Enabled(Sat));
                                    SaveScreenshot(d, "dialog_101_saturation");
                                    // Black and white greys saturation and hue but leaves
                                    // brightness and contrast, so the two edits typed into next
                                    // are still usable.
                                    d.Click(BlackWhite);
                                    EXPECT_FALSE(d.Enabled(Sat));
                                    EXPECT_FALSE(d.Enabled(Hue));
                                    EXPECT_TRUE(d.Enabled(Bright));
                                    d.Type(Bright, "-300");  // limited to -255
                                    d.Type(Contr, "-150");   // limited to -100
                                    d.Click(kOk);
                                  }),
            0);
  // Saturation and hue keep their -20 and 45 although they are greyed; the fifth number is the
  // black and white switch. The settings line leaves both out in this mode.
  EXPECT_EQ(saturation.filter.ScriptLine(), "Config(-20, 45, -255, -100, 1, 0)");
  EXPECT_EQ(saturation.filter.SettingsLine(), " B&W Mode Bright : -255 Contr : -100%");
  // At least one refresh for the box and one for each of the two edits. The number is a lower
  // bound because an edit can send several notices while it is being typed into.
  EXPECT_GE(preview.Count(PreviewCall::RefreshFrame), 3u);
  EXPECT_EQ(preview.Count(PreviewCall::RefreshChain), 0u);

  EXPECT_EQ(ConfigureWhileDriving(saturation.filter, "Saturation\\Hue\\Brightness\\Contrast",
                                  [](DialogDriver& d) {
                                    // The second run starts in black and white, so this click
                                    // turns it off and frees the saturation edit. Cancel has to
                                    // undo both the switch and the 70.
                                    d.Click(BlackWhite);
                                    d.Type(Sat, "70");
                                    d.Click(kCancel);
                                  }),
            1);
  EXPECT_EQ(saturation.filter.ScriptLine(), "Config(-20, 45, -255, -100, 1, 0)");
}

// Controls are given by number. The lines before and after show how they map: 6000 is the first
// argument, 6001 the fourth and 6005 the sixth.
TEST(WindowsFilterDialogs, MedianGreysDisabledRowsAndThePreviewFollowsEdits) {
  tovra::RecordingPreview preview;
  Instance median("Median", &preview);
  median.filter.CallScript("Config(2, 1, 1, 17, 11, 8, 0, 1, 0, 0, 1, 0)");
  EXPECT_EQ(ConfigureWhileDriving(median.filter, "TOVRA - Median Filter",
                                  [](DialogDriver& d) {
                                    EXPECT_EQ(d.Text(6000), "2");
                                    EXPECT_EQ(d.Text(6001), "17");
                                    EXPECT_TRUE(d.Checked(6012));
                                    EXPECT_TRUE(d.Checked(6007));
                                    // Box 6012 starts checked and greys these three controls while
                                    // the row of 6000 stays usable. Clicking the box further down
                                    // unchecks it, and the same three must become enabled at once.
                                    for (int id : {6002, 6003, 6015}) EXPECT_FALSE(d.Enabled(id));
                                    for (int id : {6000, 6001, 6014}) EXPECT_TRUE(d.Enabled(id));
                                    EXPECT_TRUE(d.Enabled(6017));
                                    SaveScreenshot(d, "dialog_601_median");
                                    d.Type(6000, "3");   // a radius: the chain starts again
                                    d.Type(6005, "40");  // a threshold: the frame redraws
                                    d.Click(6009);
                                    d.Click(6012);
                                    for (int id : {6002, 6003, 6015}) EXPECT_TRUE(d.Enabled(id));
                                    d.Click(kOk);
                                  }),
            0);
  // Four arguments have changed: the first from 2 to 3, the sixth from 8 to 40, the eighth from 1
  // to 3 by button 6009, and the eleventh from 1 to 0 by unchecking 6012.
  EXPECT_EQ(median.filter.ScriptLine(), "Config(3, 1, 1, 17, 11, 40, 0, 3, 0, 0, 0, 0)");
  EXPECT_EQ(median.filter.SettingsLine(), " Sz:(3,1,1) Thrs:(17,11,40) Mode:3");
  // Every notice from an edit refreshes (Windows sends more than one per keystroke).
  EXPECT_GE(preview.Count(PreviewCall::RefreshChain), 1u);
  EXPECT_GE(preview.Count(PreviewCall::RefreshFrame), 4u);  // "4", "40", Vertical, Disable

  EXPECT_EQ(ConfigureWhileDriving(median.filter, "TOVRA - Median Filter",
                                  [](DialogDriver& d) {
                                    d.Type(6002, "9");
                                    d.Click(6011);
                                    d.Click(6006);
                                    d.Click(kCancel);
                                  }),
            1);
  // A number, a box and a button were changed before Cancel, and the line must equal the one the
  // first run ended with.
  EXPECT_EQ(median.filter.ScriptLine(), "Config(3, 1, 1, 17, 11, 40, 0, 3, 0, 0, 0, 0)");
}

TEST(WindowsFilterDialogs, VhsDialogsReadLevelsAndModeOnOk) {
  // The two dialogs behave alike and differ in filter name, caption and control ids, so one set of
  // steps serves both.
  struct Dialog {
    const char* filter;
    const char* caption;
    const char* screenshot;
    int level1, level2, mode1, mode3;
  };
  const Dialog dialogs[] = {
      {"VHS I", "TOVRA - VHS I Filter", "dialog_901_vhs_i", 9000, 9001, 9004, 9003},
      {"VHS II", "TOVRA - VHS II Filter", "dialog_151_vhs_ii", 1050, 1051, 1054, 1053},
  };
  for (const Dialog& dialog : dialogs) {
    // A new instance for each dialog, so the starting values 12, 16 and mode 1 are checked on
    // untouched settings.
    Instance vhs(dialog.filter);
    EXPECT_EQ(ConfigureWhileDriving(vhs.filter, dialog.caption,
                                    [&](DialogDriver& d) {
                                      EXPECT_EQ(d.Text(dialog.level1), "12");
                                      EXPECT_EQ(d.Text(dialog.level2), "16");
                                      EXPECT_TRUE(d.Checked(dialog.mode1));
                                      SaveScreenshot(d, dialog.screenshot);
                                      d.Type(dialog.level1, "65537");  // low 16 bits: 1
                                      d.Type(dialog.level2, "");       // empty: unchanged
                                      d.Click(dialog.mode3);
                                      d.Click(kOk);
                                    }),
              0);
    // 65537 is 65536 + 1, which leaves 1; the emptied level keeps 16; the last number is the mode.
    // The filter name is added because both rounds fail on this same line.
    EXPECT_EQ(vhs.filter.ScriptLine(), "Config(1, 16, 3)") << dialog.filter;
    EXPECT_EQ(ConfigureWhileDriving(vhs.filter, dialog.caption,
                                    [&](DialogDriver& d) {
                                      d.Type(dialog.level2, "99");
                                      d.Click(dialog.mode1);
                                      d.Click(kCancel);
                                    }),
              1);
    EXPECT_EQ(vhs.filter.ScriptLine(), "Config(1, 16, 3)") << dialog.filter;
  }
}

TEST(WindowsFilterDialogs, IvtcReadsEveryControlAndRestoresOnCancel) {
  Instance ivtc("IVTC");
  EXPECT_EQ(ConfigureWhileDriving(ivtc.filter, "TOVRA - IVTC Filter",
                                  [&](DialogDriver& d) {
                                    EXPECT_TRUE(d.Checked(IvtcProgressiveButton));
                                    EXPECT_TRUE(d.Checked(IvtcDisableDeinterlaceBox));
                                    EXPECT_TRUE(d.Checked(IvtcYOnlyBox));
                                    // The box shows its setting while greyed. It becomes usable
                                    // only once output filtering is on, which the click below
                                    // checks.
                                    EXPECT_FALSE(d.Enabled(IvtcYOnlyBox));
                                    EXPECT_FALSE(d.Enabled(IvtcBrowseButton));
                                    EXPECT_EQ(d.Text(IvtcTelecineEdit), "15");
                                    d.Click(IvtcOutputFilteringBox);
                                    EXPECT_TRUE(d.Enabled(IvtcYOnlyBox));
                                    // Manual mode enables the file name and its browse button, so
                                    // it has to be switched on before the path is typed.
                                    d.Click(IvtcManualModeBox);
                                    EXPECT_TRUE(d.Enabled(IvtcFileNameEdit));
                                    EXPECT_TRUE(d.Enabled(IvtcBrowseButton));
                                    d.Type(IvtcFileNameEdit, "C:\\seq.txt");
                                    d.Click(IvtcStableTelecineButton);
                                    d.Click(IvtcStandardButton);
                                    d.Click(IvtcTrilinearButton);
                                    d.Click(IvtcInvertPolarityBox);
                                    d.Type(IvtcTelecineEdit, "300");  // low 8 bits: 44
                                    d.Type(IvtcLinesRemovedEdit, "3");
                                    SaveScreenshot(d, "dialog_301_ivtc");
                                    d.Click(kOk);
                                  }),
            0);
  // Kept in a variable because both runs must end in it: the first by OK, the second by Cancel.
  // The second number is the typed 300 less 256, which is 44, and the path typed with one
  // backslash is written with two.
  const std::string line =
      "Config(2, 44, 3, 4, 25, 1, 3, 2, 1, 0, 1, 0, 0, 0, 1, \"C:\\\\seq.txt\")";
  EXPECT_EQ(ivtc.filter.ScriptLine(), line);
  EXPECT_EQ(ConfigureWhileDriving(ivtc.filter, "TOVRA - IVTC Filter",
                                  [&](DialogDriver& d) {
                                    d.Click(IvtcProgressiveButton);
                                    d.Type(IvtcTelecineEdit, "9");
                                    d.Click(kCancel);
                                  }),
            1);
  EXPECT_EQ(ivtc.filter.ScriptLine(), line);
}

TEST(WindowsFilterDialogs, VhsIIISwitchesGreyAtOnceAndDefaultRestoresEverything) {
  using namespace vhs_iii_controls;
  Instance vhs("VHS III");
  const char* caption = "TOVRA - VHS III Filter";
  EXPECT_EQ(ConfigureWhileDriving(vhs.filter, caption,
                                  [](DialogDriver& d) {
                                    // On a new instance the luma switch is off and its level
                                    // greyed. Each switch clicked below must free its own controls
                                    // at once, without waiting for OK.
                                    EXPECT_FALSE(d.Enabled(LumaLevel1));
                                    d.Click(LumaEnable);
                                    EXPECT_TRUE(d.Enabled(LumaLevel1));
                                    d.Click(UvDtiEnable);
                                    d.Click(ShiftEnable);
                                    EXPECT_TRUE(d.Enabled(ShiftRight));
                                    SaveScreenshot(d, "dialog_451_vhs_iii");
                                    d.Type(LumaLevel1, "65539");  // low 16 bits: 3
                                    d.Type(UvDtiSize1, "4");
                                    d.Type(UvDtiSize2, "6");  // lowered to Size 1
                                    d.Type(ShiftSize, "1");
                                    d.Click(ShiftRight);
                                    d.Click(kOk);
                                  }),
            0);
  // Settings are packed into the later numbers. 196616 is 3 * 65536 + 8, with the typed luma level
  // 3 in the upper half. 16909316 is 0x01020404, whose two low bytes are both 4 because the typed
  // 6 was lowered. 84082946 is 0x05030102, with the shift size 1 in the second lowest byte and the
  // direction in the lowest.
  EXPECT_EQ(vhs.filter.ScriptLine(),
            "Config(1, 0, 1, 0, 0, 0, 0, 0, 1, 196616, 917524, 6553625, 13107280, 16909316, "
            "84082946)");
  EXPECT_EQ(vhs.filter.SettingsLine(), " Enable : Y filter Dti (UV) C. Shift");
  EXPECT_EQ(ConfigureWhileDriving(vhs.filter, caption,
                                  [](DialogDriver& d) {
                                    // Default changes the dialog at once: the switch goes off, the
                                    // level is greyed and its text returns to 5. The settings
                                    // themselves must survive, because Cancel follows.
                                    d.Click(Default);
                                    EXPECT_FALSE(d.Checked(LumaEnable));
                                    EXPECT_FALSE(d.Enabled(LumaLevel1));
                                    EXPECT_EQ(d.Text(LumaLevel1), "5");
                                    d.Click(kCancel);
                                  }),
            1);
  EXPECT_EQ(vhs.filter.SettingsLine(), " Enable : Y filter Dti (UV) C. Shift");
  EXPECT_EQ(ConfigureWhileDriving(vhs.filter, caption,
                                  [](DialogDriver& d) {
                                    d.Click(Default);
                                    d.Click(kOk);
                                  }),
            0);
  // After Default and OK the nine switches are 0 and the packed numbers are back to their starting
  // values: 327688 is 5 * 65536 + 8, matching the level 5 shown in the edit above.
  EXPECT_EQ(vhs.filter.ScriptLine(),
            "Config(0, 0, 0, 0, 0, 0, 0, 0, 0, 327688, 917524, 6553625, 13107280, 16910340, "
            "84084481)");
}

TEST(WindowsFilterDialogs, IvtcManualReadsPolarityModeAndTheChosenSequenceFile) {
  const std::string existing = WindowsTempFile("tovra_dialog_sequence.txt");
  // An existing file lets the chooser accept the name without a prompt.
  std::ofstream(existing) << "0 99999 2\n";
  Instance ivtc("IVTC Manual");
  EXPECT_EQ(ConfigureWhileDriving(ivtc.filter, "TOVRA - IVTC Manual",
                                  [&](DialogDriver& d) {
                                    EXPECT_FALSE(d.Checked(IvtcManualInvertPolarityBox));
                                    EXPECT_TRUE(d.Checked(IvtcManualProgressiveButton));
                                    EXPECT_FALSE(d.Checked(IvtcManualStableTelecineButton));
                                    EXPECT_EQ(d.Text(IvtcManualFileNameEdit), "");
                                    d.Click(IvtcManualInvertPolarityBox);
                                    // Confirmed by OK, this becomes the second number, 2, and the
                                    // inverted polarity becomes the first, 1.
                                    d.Click(IvtcManualStableTelecineButton);
                                    d.ClickAndGoOn(IvtcManualBrowseButton);
                                    const FileChooser chooser(d.window());
                                    ASSERT_NE(chooser.window, nullptr);
                                    EXPECT_EQ(chooser.TypeShown().rfind("Text Files", 0), 0u)
                                        << chooser.TypeShown();
                                    chooser.Choose(existing);
                                    // Both the edit and the picture below need the chooser gone
                                    // first.
                                    EXPECT_TRUE(tovra::windows::WaitUntilClosed(chooser.window));
                                    EXPECT_EQ(d.Text(IvtcManualFileNameEdit), existing);
                                    SaveScreenshot(d, "dialog_401_ivtc_manual");
                                    d.Click(kOk);
                                  }),
            0);
  EXPECT_EQ(ivtc.filter.ScriptLine(), "Config(1, 2, \"" + Escaped(existing) + "\")");
  EXPECT_EQ(ivtc.filter.SettingsLine(), " Inverse polarity : On Telecine File : " + existing);

  // Cancel puts back what the clicks and the chooser changed.
  EXPECT_EQ(ConfigureWhileDriving(ivtc.filter, "TOVRA - IVTC Manual",
                                  [&](DialogDriver& d) {
                                    EXPECT_TRUE(d.Checked(IvtcManualStableTelecineButton));
                                    // Both settings are changed here and then the chooser is
                                    // opened and cancelled. The dialog's own Cancel must still
                                    // restore polarity and mode, and the path must be the one from
                                    // the first run.
                                    d.Click(IvtcManualProgressiveButton);
                                    d.Click(IvtcManualInvertPolarityBox);
                                    d.ClickAndGoOn(IvtcManualBrowseButton);
                                    const FileChooser chooser(d.window());
                                    ASSERT_NE(chooser.window, nullptr);
                                    DialogDriver(chooser.window).ClickAndGoOn(IDCANCEL);
                                    EXPECT_TRUE(tovra::windows::WaitUntilClosed(chooser.window));
                                    EXPECT_EQ(d.Text(IvtcManualFileNameEdit), existing);
                                    d.Click(kCancel);
                                  }),
            1);
  EXPECT_EQ(ivtc.filter.ScriptLine(), "Config(1, 2, \"" + Escaped(existing) + "\")");
  std::filesystem::remove(existing);
}

TEST(WindowsFilterDialogs, AutoYuy2RebuildsTheChainForTheFormatAndRestoresOnCancel) {
  tovra::RecordingPreview preview;
  Instance autoYuy2("Auto YUY2", &preview);
  autoYuy2.filter.CallScript("Config(2, 0, 4)");
  EXPECT_EQ(ConfigureWhileDriving(autoYuy2.filter, "TOVRA - AutoYUY2",
                                  [](DialogDriver& d) {
                                    EXPECT_TRUE(d.Checked(AutoYuy2Planar422Button));
                                    EXPECT_TRUE(d.Checked(AutoYuy2ProgressiveButton));
                                    EXPECT_EQ(d.Text(AutoYuy2ThresholdEdit), "4");
                                    // The threshold belongs to the automatic mode, so in
                                    // progressive mode its edit and its label are both greyed. The
                                    // click on Automatic below has to enable them before a number
                                    // is typed.
                                    EXPECT_FALSE(d.Enabled(AutoYuy2ThresholdEdit));
                                    EXPECT_FALSE(d.Enabled(AutoYuy2ThresholdLabel));
                                    EXPECT_TRUE(d.Enabled(AutoYuy2PreviewButton));
                                    d.Click(AutoYuy2UyvyButton);
                                    d.Click(AutoYuy2AutomaticButton);
                                    EXPECT_TRUE(d.Enabled(AutoYuy2ThresholdEdit));
                                    EXPECT_TRUE(d.Enabled(AutoYuy2ThresholdLabel));
                                    SaveScreenshot(d, "dialog_351_auto_yuy2");
                                    d.Type(AutoYuy2ThresholdEdit, "12");
                                    d.Click(kOk);
                                  }),
            0);
  // UYVY is output 1, automatic is mode 2, and the threshold is taken as typed.
  EXPECT_EQ(autoYuy2.filter.ScriptLine(), "Config(1, 2, 12)");
  EXPECT_EQ(autoYuy2.filter.SettingsLine(), " Output : UYVY Mode : Automatic Threshold : 12");
  // The counts are checked before the second run, because the same recorder goes on collecting and
  // would add that run's calls.
  EXPECT_EQ(preview.Count(PreviewCall::RefreshChain), 1u);  // the output format, once
  EXPECT_GE(preview.Count(PreviewCall::RefreshFrame), 2u);  // the mode and the threshold
  EXPECT_EQ(preview.calls.back(), (PreviewCall{PreviewCall::BindPreviewButton, nullptr}));

  EXPECT_EQ(ConfigureWhileDriving(autoYuy2.filter, "TOVRA - AutoYUY2",
                                  [](DialogDriver& d) {
                                    d.Click(AutoYuy2Yuy2Button);
                                    d.Click(AutoYuy2TestButton);
                                    d.Type(AutoYuy2ThresholdEdit, "99");
                                    d.Click(kCancel);
                                  }),
            1);
  // Format, mode and threshold were all changed before Cancel, so this covers each of the three
  // settings.
  EXPECT_EQ(autoYuy2.filter.ScriptLine(), "Config(1, 2, 12)");
  EXPECT_EQ(preview.reservedCalls, 0);
}

TEST(WindowsFilterDialogs, ChromaShiftGreysADisabledPlaneAndRefreshesOnEachChange) {
  tovra::RecordingPreview preview;
  Instance shift("Chroma Shift", &preview);
  // Three numbers for each plane: enabled, left, pixels. Cb is on, to the left by 3; Cr is off, to
  // the right by 5.
  shift.filter.CallScript("Config(1, 1, 3, 0, 0, 5)");
  EXPECT_EQ(ConfigureWhileDriving(shift.filter, "TOVRA - Chroma Shift",
                                  [](DialogDriver& d) {
                                    EXPECT_EQ(d.Text(CbShiftEdit), "3");
                                    EXPECT_TRUE(d.Checked(CbEnableBox));
                                    EXPECT_TRUE(d.Checked(CbLeftButton));
                                    EXPECT_FALSE(d.Checked(CrEnableBox));
                                    EXPECT_TRUE(d.Checked(CrRightButton));
                                    // A disabled plane greys its edit, its direction buttons and
                                    // its label, yet the direction it holds is still shown as
                                    // checked.
                                    EXPECT_FALSE(d.Enabled(CrShiftEdit));
                                    EXPECT_FALSE(d.Enabled(CrLeftButton));
                                    EXPECT_FALSE(d.Enabled(CrPixelsLabel));
                                    EXPECT_TRUE(d.Enabled(ChromaShiftPreviewButton));
                                    SaveScreenshot(d, "dialog_551_chroma_shift");
                                    // Cr has to be enabled before its direction and size can be
                                    // used, so this click comes first.
                                    d.Click(CrEnableBox);
                                    EXPECT_TRUE(d.Enabled(CrShiftEdit));
                                    d.Click(CrLeftButton);
                                    d.Type(CrShiftEdit, "65538");  // low 16 bits: 2
                                    d.Click(CbRightButton);
                                    d.Click(kOk);
                                  }),
            0);
  // Cb keeps its 3 and turns right, so its second number falls to 0. Cr is now on, to the left, by
  // 65538 - 65536 = 2.
  EXPECT_EQ(shift.filter.ScriptLine(), "Config(1, 0, 3, 1, 1, 2)");
  EXPECT_EQ(shift.filter.SettingsLine(), " Cb : 3 (R) Cr : 2 (L)");
  // One refresh at least for each of the four changes: the Cr box, the Cr direction, the Cr size
  // and the Cb direction. None of them may rebuild the chain.
  EXPECT_GE(preview.Count(PreviewCall::RefreshFrame), 4u);
  EXPECT_EQ(preview.Count(PreviewCall::RefreshChain), 0u);

  EXPECT_EQ(ConfigureWhileDriving(shift.filter, "TOVRA - Chroma Shift",
                                  [](DialogDriver& d) {
                                    d.Click(CbEnableBox);
                                    d.Type(CrShiftEdit, "9");
                                    d.Click(kCancel);
                                  }),
            1);
  EXPECT_EQ(shift.filter.ScriptLine(), "Config(1, 0, 3, 1, 1, 2)");
  EXPECT_EQ(preview.reservedCalls, 0);
}

TEST(WindowsFilterDialogs, AddBorderReadsSizesAndColoursOnOkAndRestoresThemOnCancel) {
  Instance border("Add Border");
  // The sizes come in the order top, bottom, left, right, followed by red, green and blue. Reading
  // 1, 4 and 30 in the dialog checks the first, the fourth and the last of them.
  border.filter.CallScript("Config(1, 2, 3, 4, 10, 20, 30)");
  EXPECT_EQ(ConfigureWhileDriving(border.filter, "TOVRA - Add Border",
                                  [](DialogDriver& d) {
                                    EXPECT_EQ(d.Text(AddBorderTopEdit), "1");
                                    EXPECT_EQ(d.Text(AddBorderRightEdit), "4");
                                    EXPECT_EQ(d.Text(AddBorderBlueEdit), "30");
                                    SaveScreenshot(d, "dialog_651_add_border");
                                    d.Type(AddBorderLeftEdit, "16");
                                    d.Type(AddBorderRedEdit, "257");   // low 8 bits: 1
                                    d.Type(AddBorderBottomEdit, "x");  // not a number: kept
                                    d.Click(kOk);
                                  }),
            0);
  // Left is now 16 and red is 257 - 256 = 1. The bottom edit held "x", so its 2 stays. The
  // settings line gives the four sizes but not the colours.
  EXPECT_EQ(border.filter.ScriptLine(), "Config(1, 2, 16, 4, 1, 20, 30)");
  EXPECT_EQ(border.filter.SettingsLine(), " Top : 1 Bottom : 2 Left : 16 Right : 4");

  EXPECT_EQ(ConfigureWhileDriving(border.filter, "TOVRA - Add Border",
                                  [](DialogDriver& d) {
                                    d.Type(AddBorderTopEdit, "99");
                                    d.Click(kCancel);
                                  }),
            1);
  EXPECT_EQ(border.filter.ScriptLine(), "Config(1, 2, 16, 4, 1, 20, 30)");
}

TEST(WindowsFilterDialogs, SmartDeinterlaceReadsItsNumbersAndBindsNothingElse) {
  Instance smart("Smart Deinterlace");
  // Threshold 10, offset 0 and period 1; the last two numbers are 1 and 0 and must be the same at
  // the end.
  smart.filter.CallScript("Config(10, 0, 1, 1, 0)");
  EXPECT_EQ(ConfigureWhileDriving(smart.filter, "TOVRA - Smart Deinterlace",
                                  [](DialogDriver& d) {
                                    EXPECT_EQ(d.Text(SmartDeinterlaceThresholdEdit), "10");
                                    EXPECT_EQ(d.Text(SmartDeinterlaceOffsetEdit), "0");
                                    EXPECT_EQ(d.Text(SmartDeinterlacePeriodEdit), "1");
                                    SaveScreenshot(d, "dialog_801_smart_deinterlace");
                                    d.Type(SmartDeinterlaceThresholdEdit, "300");  // low 8 bits
                                    d.Type(SmartDeinterlaceOffsetEdit, "12");
                                    // The low 8 bits of 256 are 0. The period must then stay at 1
                                    // rather than become 0.
                                    d.Type(SmartDeinterlacePeriodEdit, "256");  // not taken
                                    // This click and the next must not show in the result: the
                                    // last two numbers remain 1 and 0, as the script set them.
                                    d.Click(SmartDeinterlaceTrilinearButton);
                                    d.Click(SmartDeinterlaceNoMapFilteringBox);
                                    d.Click(kOk);
                                  }),
            0);
  // 300 - 256 gives the threshold 44, and the offset 12 is taken as typed.
  EXPECT_EQ(smart.filter.ScriptLine(), "Config(44, 12, 1, 1, 0)");
  EXPECT_EQ(ConfigureWhileDriving(smart.filter, "TOVRA - Smart Deinterlace",
                                  [](DialogDriver& d) {
                                    d.Type(SmartDeinterlacePeriodEdit, "3");
                                    d.Click(kCancel);
                                  }),
            1);
  // The settings line names the period as 1/N; the 3 typed before Cancel must not appear there.
  EXPECT_EQ(smart.filter.SettingsLine(), " Threshold : 44 Offset : 12 1/N : 1");
}

TEST(WindowsFilterDialogs, DeinterlaceIIReadsSharpenOffsetAndPeriod) {
  Instance advanced("Deinterlace II");
  EXPECT_EQ(ConfigureWhileDriving(advanced.filter, "TOVRA - Deinterlace Advanced",
                                  [](DialogDriver& d) {
                                    EXPECT_FALSE(d.Checked(DeinterlaceIISharpenBox));
                                    EXPECT_EQ(d.Text(DeinterlaceIIOffsetEdit), "0");
                                    EXPECT_EQ(d.Text(DeinterlaceIIPeriodEdit), "1");
                                    SaveScreenshot(d, "dialog_701_deinterlace_ii");
                                    d.Click(DeinterlaceIISharpenBox);
                                    d.Type(DeinterlaceIIOffsetEdit, "3");
                                    // Unlike 256, this number leaves something in its low 8 bits:
                                    // 258 - 256 = 2, which is taken as the period.
                                    d.Type(DeinterlaceIIPeriodEdit, "258");
                                    d.Click(kOk);
                                  }),
            0);
  // The first number is the sharpen box, then come the offset and the period. All three differ
  // from the 0, 0 and 1 a new instance shows.
  EXPECT_EQ(advanced.filter.ScriptLine(), "Config(1, 3, 2)");
  EXPECT_EQ(advanced.filter.SettingsLine(), " Sharp : On Offset : 3 1/N : 2");
}

TEST(WindowsFilterDialogs, FieldShiftRedrawsOnModesAndTakesTheFileInFileMode) {
  tovra::RecordingPreview preview;
  Instance shift("Field Shift", &preview);
  shift.filter.CallScript("Config(2, 0, \"\")");
  EXPECT_EQ(ConfigureWhileDriving(shift.filter, "TOVRA - Field Shift Filter",
                                  [](DialogDriver& d) {
                                    EXPECT_TRUE(d.Checked(FieldShiftBottomBottomButton));
                                    EXPECT_FALSE(d.Enabled(FieldShiftFileNameEdit));
                                    EXPECT_TRUE(d.Enabled(FieldShiftPreviewButton));
                                    SaveScreenshot(d, "dialog_501_field_shift");
                                    d.Click(FieldShiftTopBottomButton);
                                    d.Click(kOk);
                                  }),
            0);
  // Mode 2 was Bottom Bottom and mode 4 is Top Bottom; file mode and path are untouched.
  EXPECT_EQ(shift.filter.ScriptLine(), "Config(4, 0, \"\")");
  // Exactly one refresh, so neither opening the dialog nor pressing OK may cause one.
  EXPECT_EQ(preview.Count(PreviewCall::RefreshFrame), 1u);

  EXPECT_EQ(ConfigureWhileDriving(shift.filter, "TOVRA - Field Shift Filter",
                                  [](DialogDriver& d) {
                                    // The edit is still greyed here, as file mode is off. Its text
                                    // is set directly, without keystrokes, and the click after it
                                    // switches file mode on.
                                    d.Paste(FieldShiftFileNameEdit, "C:\\clips\\shift.txt");
                                    d.Click(FieldShiftFileModeBox);
                                    EXPECT_TRUE(d.Enabled(FieldShiftBrowseButton));
                                    EXPECT_FALSE(d.Enabled(FieldShiftTopTopButton));
                                    d.Click(kOk);
                                  }),
            0);
  // The mode stays 4 although its buttons are greyed in file mode. The path was pasted with single
  // backslashes and the script line doubles them.
  EXPECT_EQ(shift.filter.ScriptLine(), "Config(4, 1, \"C:\\\\clips\\\\shift.txt\")");
  EXPECT_EQ(shift.filter.SettingsLine(), " File mode : C:\\clips\\shift.txt");
}

// Each row names a filter, its template and the button that ends the dialog, with the script and
// settings lines expected afterwards.
const DialogOutcome kDialogOutcomes[] = {
#include "tests/dialogs/dialog_outcomes.inc"
};

// Every dialog driven with its template's own actions ends with the settings the headless
// dialogs end with (tests/dialogs/dialog_outcomes_test.cpp), and so the Qt ones.
TEST(WindowsFilterDialogs, EveryDialogEndsAsTheHeadlessOneDoes) {
  const std::string file = WindowsTempFile("ranges.txt");
  // Written before any chooser opens, so that naming it brings up no prompt. All rows share this
  // one file.
  std::ofstream(file) << "0 9 1\n";
  for (const DialogOutcome& want : kDialogOutcomes) {
    SCOPED_TRACE(std::string(want.filter) + (want.finalButton == kOk ? " OK" : " Cancel"));
    const DialogTemplate* shape = FindDialogTemplate(want.templateId);
    ASSERT_NE(shape, nullptr);
    // A new recorder and a new instance for each row, so no row sees settings left by the one
    // before.
    tovra::RecordingPreview preview;
    Instance instance(want.filter, &preview);
    ConfigureWhileDriving(instance.filter, shape->caption, [&](DialogDriver& d) {
      for (const UserAction& action : EveryControlOnce(*shape, true)) {
        // Asked just before the action and not once at the start, because an earlier click can
        // grey or free the controls that come later.
        if (!d.Enabled(action.controlId)) continue;  // greyed: the user cannot act on it
        const ControlTemplate* control = shape->Find(action.controlId);
        if (action.kind == UserAction::Type) {
          d.Type(action.controlId, action.text);
        } else if (IsBrowseButton(*control)) {
          // A button click counts only in the active window, which a chooser closed a moment
          // ago may not have given back yet.
          SetForegroundWindow(d.window());
          d.ClickAndGoOn(action.controlId);
          FileChooser chooser(d.window());
          // If this fails, the final button is never pressed. ConfigureWhileDriving then cancels
          // the dialog after its wait, so the remaining rows can still run.
          ASSERT_NE(chooser.window, nullptr) << want.filter << " button " << action.controlId;
          chooser.Choose(file);
          EXPECT_TRUE(tovra::windows::WaitUntilClosed(chooser.window));
        } else {
          d.Click(action.controlId);
        }
      }
      // Comes after all actions, so a row ending in Cancel checks that every change made above is
      // undone.
      d.Click(want.finalButton);
    });
    // The temporary path differs between machines, so the table writes <FILE> in its place. The
    // script line holds the escaped form of the path and the settings line the plain one, so each
    // needs its own search text.
    EXPECT_EQ(ReplacedAll(instance.filter.ScriptLine(), ScriptEscaped(file), "<FILE>"),
              want.script);
    EXPECT_EQ(ReplacedAll(instance.filter.SettingsLine(), file, "<FILE>"), want.settings);
  }
  DeleteFileA(file.c_str());
}

}  // namespace
