// Driving a modal dialog from a second thread as a user would: find its window, click its
// buttons, type into its edits, read what it shows, and take a picture of it.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace tovra::windows {

// Waits for a visible top-level dialog of this process with that caption (and, when `owner`
// is given, owned by it); null when none shows up within half a minute.
HWND WaitForDialog(const char* caption, HWND owner = nullptr);
// Waits for the window to be gone; false when it stays.
bool WaitUntilClosed(HWND window);

class DialogDriver {
 public:
  explicit DialogDriver(HWND dialog) : dialog_(dialog) {}

  HWND window() const { return dialog_; }
  HWND Control(int id) const { return GetDlgItem(dialog_, id); }

  // A click that returns once the dialog has handled it.
  void Click(int id) const;
  // A click for a button that opens another modal window: returns at once.
  void ClickAndGoOn(int id) const;
  // Replaces the edit's text by typing `text` into it, key by key.
  void Type(int id, std::string_view text) const;
  // Replaces the edit's text at once (as pasting would, bypassing the digits-only filter).
  void Paste(int id, const char* text) const;

  std::string Text(int id) const;
  bool Checked(int id) const;
  bool Enabled(int id) const;

  // Saves a picture of the whole window (frame and caption included) as a 24-bit BMP.
  bool SaveScreenshot(const std::string& path) const;

 private:
  HWND dialog_;
};

// Where screenshots go (TOVRA_SCREENSHOT_DIR), or empty when none are wanted.
std::string ScreenshotDirectory();

}  // namespace tovra::windows
