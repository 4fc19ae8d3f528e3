// A user's turn in a configuration dialog, worked out from the dialog's template alone (so a
// dialog added later is covered as it is): every check box and radio button clicked, a digit
// typed into every edit, every other button clicked (Browse, "Show Preview"), then OK or
// Cancel. The same actions run on the headless dialogs (ActingUser) and on the Qt ones
// (ActInQt), with the file chooser answered alike.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "dialogs/dialog_templates.h"
#include "platform/headless_dialog.h"

class QDialog;
class TemplateDialog;

struct UserAction {
  enum Kind { Click, Type };
  Kind kind;
  int controlId;
  std::string text;  // typed text
};

// One keystroke per edit, so that both dialog systems send the same number of notices.
inline constexpr const char* kTypedDigit = "7";

std::vector<UserAction> EveryControlOnce(const DialogTemplate& shape, bool withPreviewButton);
// The id of the template's "Show Preview" button, or 0.
int PreviewButtonOf(const DialogTemplate& shape);
// Whether the template has a button that is neither OK, Cancel nor "Show Preview" (Browse).
bool HasBrowseButton(const DialogTemplate& shape);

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
