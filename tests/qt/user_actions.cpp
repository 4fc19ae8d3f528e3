#include "tests/qt/user_actions.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include "qt/template_dialog.h"

void ActingUser::Drive(HeadlessDialog& dialog) {
  for (const UserAction& action : actions_) {
    if (action.kind == UserAction::Click) {
      dialog.Click(action.controlId);
    } else {
      dialog.Type(action.controlId, action.text);
    }
  }
  dialog.Click(finalButton_);
}

bool AnswerFileChooser(const std::optional<std::string>& fileAnswer) {
  auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
  if (chooser == nullptr) return false;
  if (!fileAnswer) {
    QTest::keyClick(chooser, Qt::Key_Escape);
    return true;
  }
  auto* name = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  auto* buttons = chooser->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
  QPushButton* open = buttons != nullptr ? buttons->button(QDialogButtonBox::Open) : nullptr;
  if (name == nullptr || open == nullptr) return false;
  // The user goes to the file's folder, then types its name.
  const QFileInfo answer(QString::fromStdString(*fileAnswer));
  chooser->setDirectory(answer.absolutePath());
  name->selectAll();
  QTest::keyClicks(name, answer.fileName());
  // The completion list that typing opens takes the next click: put it away first.
  if (QWidget* completions = QApplication::activePopupWidget())
    QTest::keyClick(completions, Qt::Key_Escape);
  QTest::mouseClick(open, Qt::LeftButton);
  return true;
}

int ClickInQt(TemplateDialog& dialog, int controlId, const std::optional<std::string>& fileAnswer) {
  QWidget* widget = dialog.ControlWidget(controlId);
  if (widget == nullptr) return 0;
  // A chooser opened by the click runs its own loop, where this answers it; a click that
  // opens none leaves the timer unfired, and it goes with this call.
  int opened = 0;
  QTimer answerer;
  answerer.setSingleShot(true);
  QObject::connect(&answerer, &QTimer::timeout, [&] {
    if (AnswerFileChooser(fileAnswer)) ++opened;
  });
  answerer.start(0);
  QTest::mouseClick(widget, Qt::LeftButton);
  answerer.stop();
  return opened;
}

int ActInQt(TemplateDialog& dialog, const std::vector<UserAction>& actions, int finalButton,
            const std::optional<std::string>& fileAnswer) {
  int opened = 0;
  for (const UserAction& action : actions) {
    if (action.kind == UserAction::Click) {
      opened += ClickInQt(dialog, action.controlId, fileAnswer);
    } else if (QWidget* edit = dialog.ControlWidget(action.controlId)) {
      // Select everything, then type over it.
      QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClicks(edit, QString::fromStdString(action.text));
    }
  }
  if (finalButton != 0) opened += ClickInQt(dialog, finalButton, fileAnswer);
  return opened;
}
