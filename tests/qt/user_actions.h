// The actions of tests/dialogs/template_actions.h done on the headless dialogs (ActingUser)
// and on the Qt ones (ActInQt), with the file chooser answered alike.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/headless_dialog.h"
#include "tests/dialogs/template_actions.h"

class QDialog;
class TemplateDialog;

// The headless user doing `actions`, then clicking `finalButton`.
class ActingUser final : public HeadlessUser {
 public:
  ActingUser(std::vector<UserAction> actions, int finalButton,
             std::optional<std::string> fileAnswer)
      : actions_(std::move(actions)),
        finalButton_(finalButton),
        fileAnswer_(std::move(fileAnswer)) {}

  void Drive(HeadlessDialog& dialog) override;
  std::optional<std::string> ChooseFile(const HeadlessDialog*, const FileOpenRequest&,
                                        size_t) override {
    ++fileRequests;
    return fileAnswer_;
  }

  int fileRequests = 0;

 private:
  std::vector<UserAction> actions_;
  int finalButton_;
  std::optional<std::string> fileAnswer_;
};

// Clicks and types into the Qt dialog as a user would (mouse clicks, key presses), answering
// every file chooser that opens with `fileAnswer` (nullopt: Escape), then clicks `finalButton`
// (0: none). Answers how many file choosers opened.
int ActInQt(TemplateDialog& dialog, const std::vector<UserAction>& actions, int finalButton,
            const std::optional<std::string>& fileAnswer);
// Clicks one control of the Qt dialog; a file chooser that opens is answered as above.
int ClickInQt(TemplateDialog& dialog, int controlId, const std::optional<std::string>& fileAnswer);
// Answers the file chooser that is open now: types the path into its name field and presses
// Return, or presses Escape for nullopt. False when no file chooser is open.
bool AnswerFileChooser(const std::optional<std::string>& fileAnswer);
