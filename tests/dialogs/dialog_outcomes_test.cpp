// Every filter's dialog run headless with the template's own actions (template_actions.h):
// the settings it ends with are the table's, which the Win32 dialogs under wine check as well
// (windows/dialog_outcomes_test.cpp), and the Qt dialogs match the headless ones
// (tests/qt/qt_dialogs_qtest.cpp): one outcome on every platform.
//
// To rewrite the table after a deliberate change of a dialog (review the diff!), run
//   TOVRA_DIALOG_OUTCOMES_OUT=$PWD/tests/dialogs/dialog_outcomes.inc build/tests/tovra_tests
//   --gtest_also_run_disabled_tests --gtest_filter=DialogOutcomes.DISABLED_Regenerate
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/headless_dialog.h"
#include "tests/dialogs/template_actions.h"
#include "tests/host/loaded_module.h"

namespace {

const DialogOutcome kOutcomes[] = {
#include "tests/dialogs/dialog_outcomes.inc"
};

// Does the template's actions, answers the file chooser with `file`, ends with `finalButton`.
class TemplateUser final : public HeadlessUser {
 public:
  TemplateUser(int finalButton, std::string file) : finalButton_(finalButton), file_(file) {}
  void Drive(HeadlessDialog& dialog) override {
    templateId = dialog.TemplateId();
    const DialogTemplate* shape = FindDialogTemplate(templateId);
    if (shape == nullptr) return;
    for (const UserAction& action : EveryControlOnce(*shape, true)) {
      if (action.kind == UserAction::Click) {
        dialog.Click(action.controlId);
      } else {
        dialog.Type(action.controlId, action.text);
      }
    }
    dialog.Click(finalButton_);
  }
  std::optional<std::string> ChooseFile(const HeadlessDialog*, const FileOpenRequest&,
                                        size_t) override {
    return file_;
  }
  int templateId = 0;

 private:
  int finalButton_;
  std::string file_;
};

struct Outcome {
  std::string filter;
  int templateId, finalButton;
  std::string script, settings;
};

std::vector<Outcome> HeadlessOutcomes() {
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "ranges.txt";
  std::ofstream(file) << "0 9 1\n";
  tovra::Host host;
  tovra::FilterModule module(host, tovra::testing::kModulePath);
  std::vector<Outcome> outcomes;
  for (const FilterDefinition* definition : module.Definitions()) {
    if (definition->configure == nullptr) continue;
    for (const int button : {int{ControlOk}, int{ControlCancel}}) {
      tovra::RecordingPreview preview;
      tovra::HostedFilter filter(host, *definition, &preview);
      TemplateUser user(button, file.string());
      HeadlessDesktop desktop(user);
      filter.Configure(desktop.Handle());
      outcomes.push_back({definition->name, user.templateId, button,
                          ReplacedAll(filter.ScriptLine(), ScriptEscaped(file.string()), "<FILE>"),
                          ReplacedAll(filter.SettingsLine(), file.string(), "<FILE>")});
    }
  }
  std::filesystem::remove(file);
  return outcomes;
}

// A C string literal; bytes outside printable ASCII as octal escapes (the settings lines carry
// a Latin-1 degree sign).
std::string CString(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7f) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\%03o", byte);
      quoted += escape;
      continue;
    }
    if (c == '\\' || c == '"') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

TEST(DialogOutcomes, HeadlessDialogsEndAsTheTableSays) {
  const std::vector<Outcome> outcomes = HeadlessOutcomes();
  ASSERT_EQ(outcomes.size(), std::size(kOutcomes)) << "regenerate the table (see above)";
  for (size_t i = 0; i < outcomes.size(); ++i) {
    const Outcome& got = outcomes[i];
    const DialogOutcome& want = kOutcomes[i];
    SCOPED_TRACE(got.filter + (got.finalButton == ControlOk ? " OK" : " Cancel"));
    EXPECT_EQ(got.filter, want.filter);
    EXPECT_EQ(got.templateId, want.templateId);
    EXPECT_EQ(got.finalButton, want.finalButton);
    EXPECT_EQ(got.script, want.script);
    EXPECT_EQ(got.settings, want.settings);
  }
}

// Not a check: the tool that writes the table (see the top of this file).
TEST(DialogOutcomes, DISABLED_Regenerate) {
  const char* target = std::getenv("TOVRA_DIALOG_OUTCOMES_OUT");
  ASSERT_NE(target, nullptr) << "set TOVRA_DIALOG_OUTCOMES_OUT to the file to write";
  std::ofstream out(target, std::ios::binary);
  out << "// Every dialog after the actions of its template, written by\n"
         "// DialogOutcomes.DISABLED_Regenerate (dialog_outcomes_test.cpp).\n"
         "// filter, template, final button, script line, settings line\n"
         "// clang-format off\n";
  for (const Outcome& o : HeadlessOutcomes())
    out << "{" << CString(o.filter) << ", " << o.templateId << ", " << o.finalButton << ", "
        << CString(o.script) << ", " << CString(o.settings) << "},\n";
  out << "// clang-format on\n";
}

}  // namespace
