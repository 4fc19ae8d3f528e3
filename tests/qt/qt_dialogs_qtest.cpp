// Every filter's dialog drawn by the Qt dialog services and driven as a user would, checked
// against the headless run of the same actions: the dialog's answer, the settings line, the
// script line and what the dialog asked of the preview.
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QtTest/QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "host/tovra_host.h"
#include "platform/headless_dialog.h"
#include "qt/preview_window.h"
#include "qt/qt_dialog_services.h"
#include "qt/template_dialog.h"
#include "qt/text_file_dialog.h"
#include "tests/qt/user_actions.h"

namespace {

struct Outcome {
  int answer = -1;
  std::string script, settings;
  std::vector<tovra::PreviewCall::Kind> preview;
  int fileChoosers = 0;
};

std::vector<tovra::PreviewCall::Kind> KindsOf(const tovra::RecordingPreview& preview) {
  std::vector<tovra::PreviewCall::Kind> kinds;
  for (const tovra::PreviewCall& call : preview.calls) kinds.push_back(call.kind);
  return kinds;
}

// Runs `drive` on the Qt dialog once it is open; a dialog that `drive` leaves open is closed
// with Escape, and one that stays open after that is ended, so that a fault cannot hang the run.
int ConfigureInQt(tovra::HostedFilter& filter, QtDialogServices& services,
                  const std::function<void(TemplateDialog&)>& drive) {
  HostedDesktop desktop(services);
  QTimer driver;
  driver.setSingleShot(true);
  QObject::connect(&driver, &QTimer::timeout, [&] {
    auto* dialog = dynamic_cast<TemplateDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    drive(*dialog);
    if (!dialog->ended()) QTest::keyClick(dialog, Qt::Key_Escape);
    if (!dialog->ended()) dialog->End(DialogCancelled);
  });
  driver.start(0);
  const int answer = filter.Configure(desktop.Handle());
  driver.stop();
  return answer;
}

// Counts the notices that a modal window blocks the watched one.
class BlockWatch final : public QObject {
 public:
  int count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::WindowBlocked) ++count;
    return false;
  }
};

}  // namespace

class QtDialogsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    host_ = std::make_unique<tovra::Host>();
    module_ = std::make_unique<tovra::FilterModule>(*host_, TOVRA_MODULE_PATH);
    const auto folder = std::filesystem::temp_directory_path() /
                        ("tovra_qt_dialogs_" + std::to_string(QCoreApplication::applicationPid()));
    std::filesystem::create_directories(folder);
    folder_ = folder.string();
    chosenFile_ = (folder / "ranges.txt").string();
    std::ofstream(chosenFile_) << "0 9 1\n";
  }

  void cleanupTestCase() {
    std::filesystem::remove_all(folder_);
    module_.reset();
    host_.reset();
  }

  void sameOutcomeAsHeadless_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<int>("finalButton");
    for (const FilterDefinition* definition : module_->Definitions()) {
      if (definition->configure == nullptr) continue;
      for (const int button : {int{ControlOk}, int{ControlCancel}})
        QTest::addRow("%s %s", definition->name, button == ControlOk ? "OK" : "Cancel")
            << QString::fromUtf8(definition->name) << button;
    }
  }

  // Every control acted on once, the file chooser answered, then OK or Cancel.
  void sameOutcomeAsHeadless() {
    QFETCH(QString, filter);
    QFETCH(int, finalButton);
    const FilterDefinition& definition = Definition(filter);

    std::vector<UserAction> actions;
    std::string caption;
    Outcome qt;
    std::string before;
    {
      tovra::RecordingPreview preview;
      tovra::HostedFilter instance(*host_, definition, &preview);
      before = instance.ScriptLine();
      QtDialogServices services;
      qt.answer = ConfigureInQt(instance, services, [&](TemplateDialog& dialog) {
        caption = dialog.windowTitle().toStdString();
        actions = EveryControlOnce(dialog.shape(), true);
        qt.fileChoosers = ActInQt(dialog, actions, finalButton, chosenFile_);
      });
      qt.script = instance.ScriptLine();
      qt.settings = instance.SettingsLine();
      qt.preview = KindsOf(preview);
    }
    QVERIFY2(!actions.empty(), "the Qt dialog did not open");

    Outcome headless;
    std::string headlessCaption;
    {
      tovra::RecordingPreview preview;
      tovra::HostedFilter instance(*host_, definition, &preview);
      ActingUser user(actions, finalButton, chosenFile_);
      HeadlessDesktop desktop(user);
      headless.answer = instance.Configure(desktop.Handle());
      headless.script = instance.ScriptLine();
      headless.settings = instance.SettingsLine();
      headless.preview = KindsOf(preview);
      headless.fileChoosers = user.fileRequests;
    }

    QCOMPARE(qt.answer, headless.answer);
    QCOMPARE(qt.answer, finalButton == ControlOk ? 0 : 1);
    QCOMPARE(qt.script, headless.script);
    QCOMPARE(qt.settings, headless.settings);
    QCOMPARE(qt.preview, headless.preview);
    QCOMPARE(qt.fileChoosers, headless.fileChoosers);
    if (finalButton == ControlCancel) QCOMPARE(qt.script, before);
    QVERIFY(caption.rfind("TOVRA - ", 0) == 0 ||
            caption == "Saturation\\Hue\\Brightness\\Contrast");
  }

  void previewWindowFollowsTheDialog_data() {
    QTest::addColumn<QString>("filter");
    for (const FilterDefinition* definition : module_->Definitions())
      if (definition->configure != nullptr && PreviewButton(*definition) != 0)
        QTest::addRow("%s", definition->name) << QString::fromUtf8(definition->name);
  }

  // "Show Preview" opens the window beside the dialog and draws the frame; the dialog's changes
  // redraw it while it is shown; a second click closes it; the slider picks another frame.
  void previewWindowFollowsTheDialog() {
    QFETCH(QString, filter);
    const FilterDefinition& definition = Definition(filter);
    QtDialogServices services;
    std::vector<int64_t> framesDrawn;
    PreviewWindow preview(
        services,
        [&](int64_t frame, bool) {
          framesDrawn.push_back(frame);
          PreviewPictures pictures;
          pictures.before = {4, 2, std::vector<uint8_t>(24, 10)};
          pictures.after = {4, 2, std::vector<uint8_t>(24, 200)};
          return pictures;
        },
        30, 5);
    tovra::HostedFilter instance(*host_, definition, &preview);
    int rendersWhileShown = 0;
    bool besideTheDialog = false;
    // The dialog must not block the preview's slider: Qt tells a window it blocks.
    BlockWatch blocked;
    int blockedByDialog = -1;
    preview.installEventFilter(&blocked);
    QString shownCaption, hiddenCaption;
    ConfigureInQt(instance, services, [&](TemplateDialog& dialog) {
      const int button = PreviewButtonOf(dialog.shape());
      auto* previewButton = qobject_cast<QPushButton*>(dialog.ControlWidget(button));
      QVERIFY(previewButton != nullptr && previewButton->isEnabled());
      ClickInQt(dialog, button, std::nullopt);
      QVERIFY(preview.isVisible());
      besideTheDialog = preview.x() > dialog.frameGeometry().right();
      shownCaption = previewButton->text();
      blockedByDialog = blocked.count;  // later, the file chooser may block it for a while
      const int opened = preview.renders();
      ActInQt(dialog, EveryControlOnce(dialog.shape(), false), 0, chosenFile_);
      rendersWhileShown = preview.renders() - opened;
      preview.slider()->setValue(12);
      ClickInQt(dialog, button, std::nullopt);
      hiddenCaption = previewButton->text();
      QVERIFY(!preview.isVisible());
      const int hidden = preview.renders();
      ActInQt(dialog, EveryControlOnce(dialog.shape(), false), 0, chosenFile_);
      QCOMPARE(preview.renders(), hidden);  // nothing is drawn while the window is closed
      ClickInQt(dialog, ControlOk, std::nullopt);
    });
    QVERIFY(besideTheDialog);
    QCOMPARE(blockedByDialog, 0);
    QVERIFY(rendersWhileShown > 0);
    QCOMPARE(shownCaption, QStringLiteral("Hide Preview"));
    QCOMPARE(hiddenCaption, QStringLiteral("Show Preview"));
    QVERIFY(framesDrawn.size() >= 2);
    QCOMPARE(framesDrawn.front(), int64_t{5});
    QCOMPARE(framesDrawn.back(), int64_t{12});
  }

  // Without a preview the button stays greyed and the dialog still works.
  void previewButtonGreyedWithoutPreview() {
    const FilterDefinition& definition =
        FirstWith([&](const FilterDefinition& d) { return PreviewButton(d) != 0; });
    tovra::HostedFilter instance(*host_, definition);
    QtDialogServices services;
    bool greyed = false;
    const int answer = ConfigureInQt(instance, services, [&](TemplateDialog& dialog) {
      greyed = !dialog.ControlWidget(PreviewButtonOf(dialog.shape()))->isEnabled();
      ClickInQt(dialog, ControlOk, std::nullopt);
    });
    QVERIFY(greyed);
    QCOMPARE(answer, 0);
  }

  // The chooser asks as the request says; cancelling it leaves the path field as it was.
  void fileChooserAsRequested() {
    const FilterDefinition& definition =
        FirstWith([&](const FilterDefinition& d) { return BrowseDialog(d); });
    tovra::HostedFilter instance(*host_, definition);
    QtDialogServices services;
    QString title, nameFilter;
    bool editUnchanged = false;
    ConfigureInQt(instance, services, [&](TemplateDialog& dialog) {
      // Every action once, so that the path field is enabled and holds a name.
      ActInQt(dialog, EveryControlOnce(dialog.shape(), false), 0, chosenFile_);
      int browse = 0, pathEdit = 0;
      for (const ControlTemplate& control : dialog.shape().controls) {
        if (control.kind == ControlKind::Edit && dialog.Text(control.id) == chosenFile_)
          pathEdit = control.id;
        if (control.kind == ControlKind::PushButton && std::string(control.text) == "Browse")
          browse = control.id;
      }
      QVERIFY(browse != 0 && pathEdit != 0);
      QTimer look;
      look.setSingleShot(true);
      QObject::connect(&look, &QTimer::timeout, [&] {
        auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (chooser == nullptr) return;
        title = chooser->windowTitle();
        nameFilter = chooser->nameFilters().join(QStringLiteral(";"));
        QTest::keyClick(chooser, Qt::Key_Escape);
      });
      look.start(0);
      QTest::mouseClick(dialog.ControlWidget(browse), Qt::LeftButton);
      look.stop();
      editUnchanged = dialog.Text(pathEdit) == chosenFile_;
      ClickInQt(dialog, ControlCancel, std::nullopt);
    });
    QCOMPARE(title, QStringLiteral("Select File"));
    QCOMPARE(nameFilter, QStringLiteral("Text Files (*.txt)"));
    QVERIFY(editUnchanged);
  }

  // Escape and the close box cancel, as on Windows.
  void escapeCancels() {
    const FilterDefinition& definition = FirstWith([](const FilterDefinition&) { return true; });
    tovra::HostedFilter instance(*host_, definition);
    const std::string before = instance.ScriptLine();
    QtDialogServices services;
    const int answer = ConfigureInQt(instance, services, [&](TemplateDialog& dialog) {
      ActInQt(dialog, EveryControlOnce(dialog.shape(), false), 0, chosenFile_);
      dialog.close();
    });
    QCOMPARE(answer, 1);
    QCOMPARE(instance.ScriptLine(), before);
  }

  // With TOVRA_QT_SHOTS set to a folder, every dialog as it opens, saved there as a PNG.
  void screenshots() {
    const char* folder = std::getenv("TOVRA_QT_SHOTS");
    if (folder == nullptr) QSKIP("TOVRA_QT_SHOTS names no folder for the pictures");
    for (const FilterDefinition* definition : module_->Definitions()) {
      if (definition->configure == nullptr) continue;
      tovra::HostedFilter instance(*host_, *definition);
      QtDialogServices services;
      ConfigureInQt(instance, services, [&](TemplateDialog& dialog) {
        const QString file = QStringLiteral("%1/dialog_%2_%3.png")
                                 .arg(QString::fromUtf8(folder))
                                 .arg(dialog.shape().id)
                                 .arg(Slug(definition->name));
        QVERIFY(dialog.grab().save(file));
      });
    }
  }

 private:
  // "IVTC Manual v2.2.0" becomes "ivtc_manual".
  static QString Slug(const char* name) {
    QString slug;
    for (const QString& word : QString::fromUtf8(name).split(QLatin1Char(' '))) {
      if (word.startsWith(QLatin1Char('v')) && word.size() > 1 && word[1].isDigit()) break;
      QString part;
      for (const QChar c : word) part += c.isLetterOrNumber() ? c.toLower() : QLatin1Char('_');
      slug += (slug.isEmpty() ? QString() : QStringLiteral("_")) + part;
    }
    return slug;
  }

  // The template of a filter's dialog, as the Qt dialog received it from the module.
  const DialogTemplate* TemplateOf(const FilterDefinition& definition) {
    tovra::HostedFilter instance(*host_, definition);
    QtDialogServices services;
    const DialogTemplate* shape = nullptr;
    ConfigureInQt(instance, services, [&](TemplateDialog& dialog) { shape = &dialog.shape(); });
    return shape;
  }
  int PreviewButton(const FilterDefinition& definition) {
    const DialogTemplate* shape = TemplateOf(definition);
    return shape != nullptr ? PreviewButtonOf(*shape) : 0;
  }
  bool BrowseDialog(const FilterDefinition& definition) {
    const DialogTemplate* shape = TemplateOf(definition);
    return shape != nullptr && HasBrowseButton(*shape);
  }
  const FilterDefinition& FirstWith(const std::function<bool(const FilterDefinition&)>& wanted) {
    for (const FilterDefinition* definition : module_->Definitions())
      if (definition->configure != nullptr && wanted(*definition)) return *definition;
    qFatal("no filter dialog of that kind");
  }

  const FilterDefinition& Definition(const QString& name) const {
    const FilterDefinition* definition = module_->Find(name.toStdString());
    if (definition == nullptr) qFatal("no filter %s", qPrintable(name));
    return *definition;
  }

  std::unique_ptr<tovra::Host> host_;
  std::unique_ptr<tovra::FilterModule> module_;
  std::string folder_;
  std::string chosenFile_;
};

QTEST_MAIN(QtDialogsTest)
#include "qt_dialogs_qtest.moc"
