#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/dialog_services.h"
#include "platform/headless_dialog.h"
#include "platform/video_filter_dialog.h"
#include "tests/dialogs/dialog_test_support.h"

namespace {

// A bare dialog procedure that logs every message; `react` lets a test answer like a filter
// dialog would. The log object travels as the creation parameter.
struct Message {
  uint32_t message;
  uintptr_t first;
  intptr_t second;
  bool operator==(const Message&) const = default;
};

struct Recorder {
  WindowHandle window = nullptr;
  std::vector<Message> log;
  std::function<void(Recorder&, const Message&)> react;
};

intptr_t RecordingProcedure(WindowHandle dialog, uint32_t message, uintptr_t first,
                            intptr_t second) {
  DialogServices& services = PlatformDialogServices();
  if (message == DialogInit) {
    services.SetUserData(dialog, reinterpret_cast<void*>(second));
  }
  auto* recorder = static_cast<Recorder*>(services.GetUserData(dialog));
  if (recorder == nullptr) return 0;
  recorder->window = dialog;
  recorder->log.push_back({message, first, second});
  if (recorder->react) recorder->react(*recorder, recorder->log.back());
  return message == DialogInit ? 1 : 0;
}

// OK and Cancel end the dialog as a filter dialog does.
void EndOnOkCancel(Recorder& recorder, const Message& m) {
  if (m.message != DialogCommand) return;
  const int id = static_cast<int>(m.first & 0xffff);
  if (id == ControlOk || id == ControlCancel) {
    PlatformDialogServices().EndDialog(recorder.window, id == ControlOk ? 1 : 0);
  }
}

intptr_t RunDialog(Recorder& recorder, WindowHandle parent, int templateId = 201) {
  return PlatformDialogServices().RunModal(templateId, parent, &RecordingProcedure,
                                           reinterpret_cast<intptr_t>(&recorder));
}

uintptr_t Command(int id, ControlNotification code) {
  return (uintptr_t{code} << 16) | static_cast<uintptr_t>(id);
}

std::vector<uint32_t> Kinds(const std::vector<Message>& log) {
  std::vector<uint32_t> kinds;
  for (const Message& m : log) kinds.push_back(m.message);
  return kinds;
}

}  // namespace

TEST(HeadlessDialogs, InitCarriesTheCreationParameterAndOkEndsWithDestroy) {
  Recorder recorder;
  recorder.react = EndOnOkCancel;
  std::optional<intptr_t> resultSeenAfterOk;
  ScriptedUser user([&](HeadlessDialog& dialog) {
    EXPECT_EQ(dialog.TemplateId(), 201);
    EXPECT_EQ(dialog.Caption(), "TOVRA - Deinterlace");
    EXPECT_EQ(dialog.Window(), recorder.window);
    EXPECT_TRUE(dialog.IsOpen());
    EXPECT_EQ(dialog.Result(), std::nullopt);
    dialog.PressOk();
    EXPECT_FALSE(dialog.IsOpen());
    resultSeenAfterOk = dialog.Result();
    dialog.Click(2004);  // nothing reaches a dialog that has ended
  });
  HeadlessDesktop desktop(user);
  EXPECT_EQ(RunDialog(recorder, desktop.Handle()), 1);
  EXPECT_EQ(resultSeenAfterOk, 1);
  ASSERT_EQ(recorder.log.size(), 3u);
  EXPECT_EQ(recorder.log[0].message, DialogInit);
  EXPECT_EQ(recorder.log[0].second, reinterpret_cast<intptr_t>(&recorder));
  EXPECT_EQ(recorder.log[1].message, DialogCommand);
  EXPECT_EQ(recorder.log[1].first, Command(ControlOk, ButtonClicked));
  EXPECT_EQ(recorder.log[2].message, DialogDestroy);
}

TEST(HeadlessDialogs, WithoutAUserTheDialogIsCancelled) {
  uint64_t foreignWindow[2] = {1, 2};
  for (WindowHandle parent :
       {static_cast<WindowHandle>(nullptr), static_cast<WindowHandle>(foreignWindow)}) {
    Recorder recorder;
    recorder.react = EndOnOkCancel;
    EXPECT_EQ(RunDialog(recorder, parent), 0);
    EXPECT_EQ(Kinds(recorder.log),
              (std::vector<uint32_t>{DialogInit, DialogCommand, DialogDestroy}));
    EXPECT_EQ(recorder.log[1].first, Command(ControlCancel, ButtonClicked));
  }
}

TEST(HeadlessDialogs, ADialogLeftOpenIsCancelledEvenIfItIgnoresCancel) {
  for (const bool handlesCancel : {true, false}) {
    Recorder recorder;
    if (handlesCancel) recorder.react = EndOnOkCancel;
    ScriptedUser user([](HeadlessDialog& dialog) { dialog.Click(2004); });
    HeadlessDesktop desktop(user);
    EXPECT_EQ(RunDialog(recorder, desktop.Handle()), 0);
    EXPECT_EQ(Kinds(recorder.log),
              (std::vector<uint32_t>{DialogInit, DialogCommand, DialogCommand, DialogDestroy}));
    EXPECT_EQ(recorder.log[2].first, Command(ControlCancel, ButtonClicked));
  }
}

TEST(HeadlessDialogs, EndingDuringInitSkipsTheUser) {
  Recorder recorder;
  recorder.react = [](Recorder& r, const Message& m) {
    if (m.message == DialogInit) PlatformDialogServices().EndDialog(r.window, 7);
  };
  ScriptedUser user;
  HeadlessDesktop desktop(user);
  EXPECT_EQ(RunDialog(recorder, desktop.Handle()), 7);
  EXPECT_FALSE(user.drove);
  EXPECT_EQ(Kinds(recorder.log), (std::vector<uint32_t>{DialogInit, DialogDestroy}));
}

TEST(HeadlessDialogs, UnknownTemplateFailsWithoutCallingTheProcedure) {
  Recorder recorder;
  ScriptedUser user;
  HeadlessDesktop desktop(user);
  EXPECT_EQ(RunDialog(recorder, desktop.Handle(), 202), -1);
  EXPECT_TRUE(recorder.log.empty());
  EXPECT_FALSE(user.drove);
}

// Clicks and typing: what changes in the control and which command reaches the procedure.
TEST(HeadlessDialogs, UserActionsOnControls) {
  Recorder recorder;
  recorder.react = EndOnOkCancel;
  ScriptedUser user([&](HeadlessDialog& dialog) {
    auto lastCommand = [&]() { return recorder.log.back(); };
    const WindowHandle fileMode = dialog.ControlWindow(2004);
    ASSERT_NE(fileMode, nullptr);

    dialog.Click(2004);  // check box toggles
    EXPECT_TRUE(dialog.IsChecked(2004));
    EXPECT_EQ(lastCommand(), (Message{DialogCommand, Command(2004, ButtonClicked),
                                      reinterpret_cast<intptr_t>(fileMode)}));
    dialog.Click(2004);
    EXPECT_FALSE(dialog.IsChecked(2004));

    dialog.Click(2000);  // radio buttons: one per group
    dialog.Click(2008);
    dialog.Click(2001);
    EXPECT_FALSE(dialog.IsChecked(2000));
    EXPECT_TRUE(dialog.IsChecked(2001));
    EXPECT_TRUE(dialog.IsChecked(2008));  // another group
    dialog.Click(2001);                   // clicking the checked one keeps it and still notifies
    EXPECT_TRUE(dialog.IsChecked(2001));
    EXPECT_EQ(lastCommand().first, Command(2001, ButtonClicked));

    dialog.Type(2002, "C:\\clips\\ranges.txt");  // edit: replaced text, change notification
    EXPECT_EQ(dialog.Text(2002), "C:\\clips\\ranges.txt");
    EXPECT_EQ(lastCommand().first, Command(2002, EditChanged));
    dialog.Type(2002, "");
    EXPECT_EQ(dialog.Text(2002), "");

    dialog.Click(2003);  // push button
    EXPECT_EQ(lastCommand().first, Command(2003, ButtonClicked));

    // Nothing happens for greyed controls, frames, edits clicked, buttons typed into, or
    // unknown ids.
    const size_t before = recorder.log.size();
    EXPECT_FALSE(dialog.IsEnabled(2014));  // created greyed
    dialog.Click(2014);
    dialog.Click(2012);
    dialog.Click(2002);
    dialog.Type(2003, "x");
    dialog.Click(12345);
    dialog.Type(12345, "x");
    EXPECT_EQ(recorder.log.size(), before);
    EXPECT_EQ(dialog.Text(2003), "Browse");
    dialog.PressCancel();
  });
  HeadlessDesktop desktop(user);
  EXPECT_EQ(RunDialog(recorder, desktop.Handle()), 0);
}

TEST(HeadlessDialogs, ProgramChangesToControls) {
  Recorder recorder;
  DialogServices& services = PlatformDialogServices();
  recorder.react = [&](Recorder& r, const Message& m) {
    if (m.message != DialogInit) return;
    // Checks set by the program send nothing and do not clear the rest of a group.
    services.SetChecked(r.window, 2000, true);
    services.SetChecked(r.window, 2001, true);
    services.SetChecked(r.window, 2003, true);  // a push button has no check
    services.EnableControl(r.window, 2014, true);
    services.EnableControl(r.window, 2004, false);
    services.SetText(r.window, 2004, "Ranges");
    EXPECT_EQ(r.log.size(), 1u);
    // New text in an edit notifies the dialog as typing would.
    services.SetText(r.window, 2002, "a.txt");
    EXPECT_EQ(r.log.back().first, Command(2002, EditChanged));
    EXPECT_EQ(services.GetText(r.window, 2002), "a.txt");
    EXPECT_EQ(services.Control(r.window, 12345), nullptr);
    EXPECT_EQ(services.GetText(r.window, 12345), "");
    EXPECT_FALSE(services.IsChecked(r.window, 12345));
  };
  ScriptedUser user([&](HeadlessDialog& dialog) {
    EXPECT_TRUE(dialog.IsChecked(2000));
    EXPECT_TRUE(dialog.IsChecked(2001));
    EXPECT_FALSE(dialog.IsChecked(2003));
    EXPECT_TRUE(dialog.IsEnabled(2014));
    EXPECT_FALSE(dialog.IsEnabled(2004));
    EXPECT_EQ(dialog.Text(2004), "Ranges");
    EXPECT_EQ(services.Control(dialog.Window(), 2014), dialog.ControlWindow(2014));
    dialog.Click(2004);  // greyed now
    EXPECT_FALSE(dialog.IsChecked(2004));
  });
  HeadlessDesktop desktop(user);
  EXPECT_EQ(RunDialog(recorder, desktop.Handle()), 0);
}

TEST(HeadlessDialogs, FileOpenGoesToTheUserOfTheOwningDialog) {
  struct Case {
    std::optional<std::string> answer;
    size_t capacity;
    bool chosen;
  };
  const Case cases[] = {
      {"/clips/seq.txt", 255, true},
      {std::nullopt, 255, false},           // cancelled
      {"", 255, false},                     // no name is no choice
      {std::string(254, 'p'), 255, true},   // fits with its zero
      {std::string(255, 'p'), 255, false},  // does not fit
  };
  for (const Case& c : cases) {
    Recorder recorder;
    bool chosen = false;
    char path[300] = "untouched";
    ScriptedUser user([&](HeadlessDialog& dialog) {
      const FileOpenRequest request{"Select File", "Text Files", "*.txt", true};
      chosen =
          PlatformDialogServices().ChooseFileToOpen(dialog.Window(), request, path, c.capacity);
      ASSERT_EQ(user.requests.size(), 1u);
      EXPECT_EQ(user.requests[0].owner, &dialog);
    });
    user.fileAnswers.push_back(c.answer);
    HeadlessDesktop desktop(user);
    RunDialog(recorder, desktop.Handle());
    EXPECT_EQ(chosen, c.chosen);
    EXPECT_EQ(user.requests[0].capacity, c.capacity);
    EXPECT_EQ(std::string(path), c.chosen ? *c.answer : "untouched");
  }
  // Without a headless dialog as owner nobody is asked.
  char path[8] = "x";
  const FileOpenRequest request{"Select File", "Text Files", "*.txt", true};
  EXPECT_FALSE(PlatformDialogServices().ChooseFileToOpen(nullptr, request, path, sizeof path));
  EXPECT_STREQ(path, "x");
}

// The shared window procedure of the dialog base: the init message brings the object as the
// creation parameter, which is stored with the window and told its handle; every later message
// goes to the stored object; with none stored nothing is called.
namespace {

struct RoutedDialog final : VDXVideoFilterDialog {
  struct Seen {
    uint32_t message;
    WindowHandle window;  // the object's handle when the message arrived
    intptr_t second;
  };
  std::vector<Seen> seen;
  intptr_t HandleMessage(uint32_t message, uintptr_t first, intptr_t second) override {
    seen.push_back({message, window, second});
    if (message == DialogCommand && (first & 0xffff) == ControlOk) {
      PlatformDialogServices().EndDialog(window, 5);
      return 1;
    }
    return message == DialogInit ? 1 : 0;
  }
};

struct PlainDialog final : VDXVideoFilterDialog {};

}  // namespace

TEST(HeadlessDialogs, TheBaseProcedureRoutesMessagesToTheStoredObject) {
  RoutedDialog object;
  WindowHandle window = nullptr;
  ScriptedUser user([&](HeadlessDialog& dialog) {
    window = dialog.Window();
    EXPECT_EQ(PlatformDialogServices().GetUserData(window), &object);
    dialog.Click(2004);
    dialog.PressOk();
  });
  HeadlessDesktop desktop(user);
  EXPECT_EQ(object.Show(desktop.Handle(), 201), 5);
  EXPECT_EQ(object.window, window);
  ASSERT_EQ(object.seen.size(), 4u);
  EXPECT_EQ(object.seen[0].message, DialogInit);
  EXPECT_EQ(object.seen[0].second, reinterpret_cast<intptr_t>(&object));
  const uint32_t later[] = {DialogCommand, DialogCommand, DialogDestroy};
  for (size_t i = 0; i < object.seen.size(); ++i) {
    EXPECT_EQ(object.seen[i].window, window) << i;  // recorded before the handler runs
    if (i > 0) {
      EXPECT_EQ(object.seen[i].message, later[i - 1]) << i;
    }
  }
}

TEST(HeadlessDialogs, TheBaseHandlerAnswersZeroAndNoObjectGetsNothing) {
  PlainDialog plain;
  EXPECT_EQ(plain.HandleMessage(DialogInit, 0, 0), 0);
  EXPECT_EQ(plain.HandleMessage(DialogCommand, ControlOk, 0), 0);
  // The base handler ends nothing: OK is ignored and the dialog is cancelled when left.
  ScriptedUser user([](HeadlessDialog& dialog) { dialog.PressOk(); });
  HeadlessDesktop desktop(user);
  EXPECT_EQ(plain.Show(desktop.Handle(), 751), 0);
  EXPECT_NE(plain.window, nullptr);

  // Once the window holds no object, its messages reach no handler.
  RoutedDialog object;
  ScriptedUser forgetting([&](HeadlessDialog& dialog) {
    PlatformDialogServices().SetUserData(dialog.Window(), nullptr);
    dialog.PressOk();
  });
  HeadlessDesktop other(forgetting);
  EXPECT_EQ(object.Show(other.Handle(), 751), 0);
  ASSERT_EQ(object.seen.size(), 1u);
  EXPECT_EQ(object.seen[0].message, DialogInit);
}
