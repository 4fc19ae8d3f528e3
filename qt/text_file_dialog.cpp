/*
 * Sets up a Qt file chooser from a request and adds a question before a missing file is accepted.
 * The constructor picks a file mode that fits the request, accept() asks when needed, and the
 * caller reads ChosenPath after exec.
 */
#include "qt/text_file_dialog.h"

#include <QFileInfo>
#include <QMessageBox>

TextFileDialog::TextFileDialog(QWidget* owner, const FileOpenRequest& request)
    : QFileDialog(owner, QString::fromUtf8(request.title != nullptr ? request.title : "")),
      promptToCreate_(request.promptToCreate) {
  // The same dialog on every desktop, which tests can answer as a user would.
  setOption(QFileDialog::DontUseNativeDialog);
  setAcceptMode(QFileDialog::AcceptOpen);
  // ExistingFile makes Qt refuse a missing name itself; AnyFile lets it through to the question in
  // accept().
  setFileMode(request.promptToCreate ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  const QString name = QString::fromUtf8(request.filterName != nullptr ? request.filterName : "");
  const QString pattern =
      QString::fromUtf8(request.filterPattern != nullptr ? request.filterPattern : "");
  // Qt reads the patterns from the parentheses: "Lists" with "*.txt" becomes "Lists (*.txt)".
  setNameFilter(name + QStringLiteral(" (") + pattern + QStringLiteral(")"));
}

QString TextFileDialog::ChosenPath() const {
  const QStringList files = selectedFiles();
  return files.isEmpty() ? QString() : files.front();
}

QString TextFileDialog::CreatePrompt(const QString& path) {
  return path + QStringLiteral("\nThis file does not exist.\nCreate the file?");
}

void TextFileDialog::accept() {
  if (promptToCreate_) {
    const QString path = ChosenPath();
    // Returning without the base accept keeps the chooser open, so the user can pick another name.
    if (!path.isEmpty() && !QFileInfo::exists(path) &&
        QMessageBox::question(this, windowTitle(), CreatePrompt(path)) != QMessageBox::Yes)
      return;
  }
  QFileDialog::accept();
}
