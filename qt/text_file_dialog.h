// The file-open dialog of a FileOpenRequest: its title, its one filter entry, no initial
// directory (the current one), and, when the request asks, a confirmation before a name that
// does not exist is taken.
#pragma once

#include <QFileDialog>

#include "platform/dialog_services.h"

class TextFileDialog final : public QFileDialog {
 public:
  TextFileDialog(QWidget* owner, const FileOpenRequest& request);

  QString ChosenPath() const;

  // The message asking whether a missing file is to be taken anyway.
  static QString CreatePrompt(const QString& path);

 protected:
  void accept() override;

 private:
  bool promptToCreate_;
};
