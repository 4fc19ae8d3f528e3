// tovra configure on the offscreen platform: the dialog opened over a demo clip and driven as a
// user would, the script line printed on OK, the script written or updated, nothing changed on
// Cancel, and the preview window showing the clip before and after the chain.
#include <sys/wait.h>

#include <QApplication>
#include <QTimer>
#include <QtTest/QTest>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "qt/preview_window.h"
#include "qt/template_dialog.h"
#include "tests/qt/user_actions.h"
#include "tovra/cli_commands.h"
#include "tovra/cli_configure.h"

namespace {

// A file that is missing or cannot be opened reads as an empty string here, the same as an empty
// file, so a comparison with the expected text fails instead of throwing.
std::string Contents(const std::string& path) {
  std::ifstream file(path);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Returns the first preview among the application's top-level windows, or null. Qt lists hidden
// windows there too, so callers also test isVisible().
PreviewWindow* OpenPreview() {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* preview = dynamic_cast<PreviewWindow*>(widget)) return preview;
  return nullptr;
}

// The exit code starts at -1, which none of the tests expect, and `printed` collects what
// configure wrote to its output stream.
struct Run {
  int exitCode = -1;
  std::string printed;
};

// Runs configure with `drive` acting on the dialog once it is open.
Run Configure(tovra::ConfigureArgs args, const std::function<void(TemplateDialog&)>& drive) {
  // `args` is a copy, so these settings replace the caller's module, input and frame count, while
  // the chain, the script, the frame and the format stay as the test chose them.
  args.host.module = TOVRA_MODULE_PATH;
  args.host.quiet = true;
  args.input.input = "demo:telecine";
  args.input.frames = 12;
  QTimer driver;
  driver.setSingleShot(true);
  QObject::connect(&driver, &QTimer::timeout, [&] {
    // The timer fires once and does not try again: if no TemplateDialog is the active modal
    // window, `drive` never runs and the flags a test sets inside it keep their starting values.
    auto* dialog = dynamic_cast<TemplateDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    drive(*dialog);
    // A dialog left open would keep its modal loop running and hang the test. This also covers a
    // QVERIFY failing inside `drive`, which returns from that lambda only.
    if (!dialog->ended()) dialog->End(DialogCancelled);
  });
  // Started before the call below, because that call blocks while the dialog is open. The zero
  // timeout fires once an event loop runs, which is then the dialog's own.
  driver.start(0);
  FILE* out = std::tmpfile();
  Run run;
  run.exitCode = tovra::ConfigureWithDialogs(args, out);
  driver.stop();
  // Moves back to the start, as the stream was just written to; without this the loop would read
  // nothing.
  std::rewind(out);
  // A line longer than 511 characters arrives in pieces, which the loop joins again.
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, out) != nullptr) run.printed += buffer;
  std::fclose(out);
  return run;
}

tovra::ConfigureArgs FieldShift(const std::string& script) {
  tovra::ConfigureArgs args;
  args.chain.items = {{'f', "field shift"}};
  args.chain.script = script;
  return args;
}

// The "Bottom - Bottom" choice of Field Shift: its second radio button.
int SecondRadio(const TemplateDialog& dialog) {
  // Counts in template order, and only radio buttons advance the count. The result is 0 if there
  // are fewer than two. Tests add 1 or 2 to the id to reach later choices, so they depend on the
  // radio buttons having consecutive ids.
  int seen = 0;
  for (const ControlTemplate& control : dialog.shape().controls)
    if (control.kind == ControlKind::RadioButton && ++seen == 2) return control.id;
  return 0;
}

}  // namespace

// Qt Test runs initTestCase first, then the other private slots in order of declaration, and
// cleanupTestCase last. The tests share only the folder, in which each uses file names of its own.
class ConfigureTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // The process id in the name keeps test programs running at the same time out of each other's
    // files.
    folder_ = std::filesystem::temp_directory_path() /
              ("tovra_qt_configure_" + std::to_string(QCoreApplication::applicationPid()));
    std::filesystem::create_directories(folder_);
  }
  void cleanupTestCase() { std::filesystem::remove_all(folder_); }

  // OK prints the line and makes the script with the filter's two lines.
  void okWritesANewScript() {
    const std::string script = (folder_ / "new.vcf").string();
    const Run run = Configure(FieldShift(script), [](TemplateDialog& dialog) {
      ClickInQt(dialog, SecondRadio(dialog), std::nullopt);
      ClickInQt(dialog, ControlOk, std::nullopt);
    });
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.printed, std::string("Config(2, 0, \"\")\n"));
    QCOMPARE(Contents(script), std::string("VirtualDub.video.filters.Add(\"Field Shift v2.3.0\");\n"
                                           "VirtualDub.video.filters.instance[0].Config(2, 0, "
                                           "\"\");\n"));
  }

  // The script's own instance is configured from its line, and only that line changes.
  void okUpdatesTheScriptsFilter() {
    const std::string script = (folder_ / "chain.vcf").string();
    const std::string start =
        "VirtualDub.video.filters.Add(\"Field Shift v2.3.0\");\n"
        "VirtualDub.video.filters.instance[0].Config(2, 0, \"\");\n"
        "VirtualDub.video.filters.Add(\"Wide Sreen v2.1.0\");\n"
        "VirtualDub.video.filters.instance[1].Config(10, 20);\n";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before configure reads it.
    std::ofstream(script) << start;
    bool startedFromScript = false;
    const Run run = Configure(FieldShift(script), [&](TemplateDialog& dialog) {
      // Read before the first click, or it would show the test's own choice rather than the one
      // from the script.
      startedFromScript = dialog.IsChecked(SecondRadio(dialog));
      ClickInQt(dialog, SecondRadio(dialog) + 1, std::nullopt);
      ClickInQt(dialog, ControlOk, std::nullopt);
    });
    QVERIFY(startedFromScript);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.printed, std::string("Config(3, 0, \"\")\n"));
    std::string expected = start;
    // The eight characters replaced are "Config(2". The second filter's line has "Config(10", so
    // the search cannot hit it, and the rest of the script must come back unchanged.
    expected.replace(expected.find("Config(2"), 8, "Config(3");
    QCOMPARE(Contents(script), expected);
  }

  void cancelChangesNothing() {
    const std::string script = (folder_ / "kept.vcf").string();
    const std::string start =
        "VirtualDub.video.filters.Add(\"Field Shift v2.3.0\");\n"
        "VirtualDub.video.filters.instance[0].Config(2, 0, \"\");\n";
    std::ofstream(script) << start;
    const Run run = Configure(FieldShift(script), [](TemplateDialog& dialog) {
      // Picks another choice first, so that Cancel has a change to discard.
      ClickInQt(dialog, SecondRadio(dialog) + 1, std::nullopt);
      ClickInQt(dialog, ControlCancel, std::nullopt);
    });
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.printed, std::string());
    QCOMPARE(Contents(script), start);
  }

  // The preview shows the clip's frame before and after the chain, beside the dialog; with
  // TOVRA_QT_SHOTS set, the picture goes to that folder.
  void previewShowsTheClip() {
    tovra::ConfigureArgs args = FieldShift("");
    args.frame = 6;
    bool drawn = false;
    QString problem;
    Configure(args, [&](TemplateDialog& dialog) {
      int previewButton = PreviewButtonOf(dialog.shape());
      ClickInQt(dialog, previewButton, std::nullopt);
      PreviewWindow* preview = OpenPreview();
      QVERIFY(preview != nullptr && preview->isVisible());
      // Taken after the window has opened, so that only drawing caused by the next click counts.
      const int before = preview->renders();
      ClickInQt(dialog, SecondRadio(dialog) + 2, std::nullopt);
      drawn = preview->renders() > before && preview->frame() == 6;
      problem = preview->Problem();
      if (const char* folder = std::getenv("TOVRA_QT_SHOTS"))
        preview->grab().save(QString::fromUtf8(folder) + QStringLiteral("/preview_window.png"));
      ClickInQt(dialog, ControlOk, std::nullopt);
    });
    QVERIFY(drawn);
    QCOMPARE(problem, QString());
  }

  // A dialog without a "Show Preview" button of its own opens with the preview beside it.
  void previewOpensBesideDialogsWithoutItsButton() {
    tovra::ConfigureArgs args;
    args.chain.items = {{'f', "wide"}};
    args.input.format = "xrgb8888";
    bool shown = false;
    QString problem;
    Configure(args, [&](TemplateDialog& dialog) {
      PreviewWindow* preview = OpenPreview();
      // Exactly one render, before any click: the picture was drawn by the opening alone.
      shown = preview != nullptr && preview->isVisible() && preview->renders() == 1;
      if (preview != nullptr) problem = preview->Problem();
      ClickInQt(dialog, ControlCancel, std::nullopt);
    });
    QVERIFY(shown);
    QCOMPARE(problem, QString());
  }

  // The program maps no Qt library of its own; installed, it finds the dialogs library in
  // lib/tovra beside the module (the filter without a dialog is only known once it is loaded).
  void programLoadsQtOnlyForDialogs() {
    const std::string libraries = (folder_ / "libraries.txt").string();
    // ldd also lists libraries needed indirectly, so Qt would show up even if another library
    // brought it in.
    QCOMPARE(std::system(("ldd '" TOVRA_PROGRAM_PATH "' > '" + libraries + "'").c_str()), 0);
    QVERIFY2(Contents(libraries).find("libQt") == std::string::npos, Contents(libraries).c_str());

    const std::filesystem::path bin = folder_ / "prefix/bin", lib = folder_ / "prefix/lib/tovra";
    std::filesystem::create_directories(bin);
    std::filesystem::create_directories(lib);
    const auto overwrite = std::filesystem::copy_options::overwrite_existing;
    std::filesystem::copy_file(TOVRA_PROGRAM_PATH, bin / "tovra", overwrite);
    std::filesystem::copy_file(TOVRA_MODULE_PATH, lib / "Filtres_TOVRA.vdf", overwrite);
    std::filesystem::copy_file(TOVRA_QT_DIALOGS_PATH, lib / "libtovra_qt_dialogs.so", overwrite);
    const std::string err = (folder_ / "installed.txt").string();
    // No --module is given, so the copied program has to find the module from where it is
    // installed.
    const std::string command = "env QT_QPA_PLATFORM=offscreen '" + (bin / "tovra").string() +
                                "' configure -i demo:telecine -f interlacemotion < /dev/null > "
                                "/dev/null 2> '" +
                                err + "'";
    const int status = std::system(command.c_str());
    // std::system returns a wait status, not the exit code; WEXITSTATUS has a meaning only when
    // WIFEXITED holds.
    QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 2, Contents(err).c_str());
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    QVERIFY2(
        Contents(err).rfind("tovra: InterlaceMotion v2.1.0 has no configuration dialog", 0) == 0,
        Contents(err).c_str());
  }

  // Mistakes are one line and their exit code, and never open a dialog; so is a program that
  // came without its Qt dialogs library.
  void mistakesGiveOneLine() {
    const std::filesystem::path alone = folder_ / "alone";
    std::filesystem::create_directories(alone);
    std::filesystem::copy_file(TOVRA_PROGRAM_PATH, alone / "tovra",
                               std::filesystem::copy_options::overwrite_existing);
    // The command below still names the module explicitly, so this copy lacks only the dialogs
    // library.
    const std::string withoutDialogs = (alone / "tovra").string();
    struct Case {
      std::string program;
      const char* environment;
      const char* arguments;
      int code;
      const char* message;
    };
    // The first case removes all three variables so that Qt has neither a display nor a chosen
    // platform; the others select offscreen and get past that check.
    const Case cases[] = {
        {TOVRA_PROGRAM_PATH, "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM",
         "-i demo:telecine -f wide", 1, "tovra: configure opens a dialog and needs a display"},
        {TOVRA_PROGRAM_PATH, "env QT_QPA_PLATFORM=offscreen", "-i demo:telecine -f interlacemotion",
         2, "tovra: InterlaceMotion v2.1.0 has no configuration dialog"},
        {TOVRA_PROGRAM_PATH, "env QT_QPA_PLATFORM=offscreen", "-i - -f wide", 2,
         "tovra: configure reads the clip again for every preview"},
        {TOVRA_PROGRAM_PATH, "env QT_QPA_PLATFORM=offscreen", "-i demo:telecine", 2,
         "tovra: no filter to configure (-f NAME)"},
        {TOVRA_PROGRAM_PATH, "env QT_QPA_PLATFORM=offscreen",
         "-i demo:telecine -f wide -f median --script s.vcf", 2,
         "tovra: with --script the chain in front of the filter comes from the script"},
        {withoutDialogs, "env QT_QPA_PLATFORM=offscreen", "-i demo:telecine -f wide", 1,
         "tovra: configure needs the Qt dialogs library: "},
    };
    const std::string err = (folder_ / "err.txt").string();
    for (const Case& c : cases) {
      // The shell empties the error file for each command, so it holds the messages of the current
      // case only.
      const std::string command = std::string(c.environment) + " '" + c.program +
                                  "' configure --module '" TOVRA_MODULE_PATH "' " + c.arguments +
                                  " < /dev/null > /dev/null 2> '" + err + "'";
      const int status = std::system(command.c_str());
      const std::string message = Contents(err);
      QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == c.code, command.c_str());
      QVERIFY2(message.rfind(c.message, 0) == 0, message.c_str());
      // Exactly one newline means one line. The expected value is a ptrdiff_t because QCOMPARE
      // wants both sides of the same type, and that is what std::count returns here.
      QCOMPARE(std::count(message.begin(), message.end(), '\n'), std::ptrdiff_t{1});
    }
  }

 private:
  std::filesystem::path folder_;
};

// Supplies main(), which creates the application object before it runs the slots. The moc file is
// included after the class because Q_OBJECT is used in a source file.
QTEST_MAIN(ConfigureTest)
#include "configure_qtest.moc"
