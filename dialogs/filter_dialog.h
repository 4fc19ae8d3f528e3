// What every filter's configuration dialog does the same way: the settings are edited in place
// and a copy taken at opening is put back on Cancel; OK reads the controls and ends with 1;
// the "Show Preview" button is bound to the host's preview when there is one and stays greyed
// otherwise; closing any dialog releases the preview button when there is a preview; preview
// refreshes happen only when a preview exists.
//
// A filter dialog derives from FilterDialog<Settings> and provides ShowSettings (fill the
// controls and set their enabling) and ReadControls (controls into the settings); it may add
// OnCommand for its own controls. Its filter's Configure is then one line:
//   return TOVRA_XDialog(settings, activation).Run(parent);
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>

#include "frame/settings_text.h"
#include "platform/plugin_records.h"
#include "platform/video_filter_dialog.h"

// The host's preview of this instance, or null when the host offers none.
FilterPreview* PreviewOf(const FilterActivation* activation);

// A radio button and the value it stands for.
struct RadioChoice {
  int controlId;
  int value;
};

class FilterDialogBase : public VDXVideoFilterDialog {
 public:
  // Runs the modal dialog; true when it ended with OK.
  bool Run(WindowHandle parent);

  intptr_t HandleMessage(uint32_t message, uintptr_t first, intptr_t second) final;

 protected:
  // `previewButtonId` is 0 for templates without a "Show Preview" button.
  FilterDialogBase(int templateId, FilterPreview* preview, int previewButtonId);
  ~FilterDialogBase() = default;

  // Fills the controls from the settings and sets dependent controls' enabling (init).
  virtual void ShowSettings() = 0;
  // Reads every control into the settings (OK, and before preview updates).
  virtual void ReadControls() = 0;
  virtual void SaveForCancel() = 0;
  virtual void RestoreSaved() = 0;
  // A command from one of the dialog's own controls; true when it was handled.
  virtual bool OnCommand(int /*controlId*/) { return false; }

  bool HasPreview() const { return preview_ != nullptr; }
  // Ask the preview to redraw the current frame / to set the chain up again; nothing without
  // a preview.
  void RefreshFrame();
  void RefreshChain();
  // Reads the controls into the settings and refreshes, only when a preview exists.
  void ReadAndRefreshFrame();
  void ReadAndRefreshChain();

  // Control helpers on this dialog.
  bool Checked(int controlId) const;
  void Check(int controlId, bool checked) const;
  void Enable(int controlId, bool enabled) const;
  void Enable(std::initializer_list<int> controlIds, bool enabled) const;
  std::string Text(int controlId) const;
  void SetText(int controlId, const char* text) const;
  void ShowUnsigned(int controlId, uint32_t value) const;
  void ShowSigned(int controlId, int32_t value) const;
  // The edit as a number; nullopt when its text does not read as one.
  std::optional<uint32_t> ReadUnsigned(int controlId) const;
  std::optional<int32_t> ReadSigned(int controlId) const;
  // Stores the edit's number into `setting` (keeping its low bits when the setting is
  // narrower); a text that does not read as a number leaves `setting` unchanged.
  template <class T>
  void ReadUnsignedInto(int controlId, T& setting) const {
    if (const auto value = ReadUnsigned(controlId)) setting = static_cast<T>(*value);
  }
  template <class T>
  void ReadSignedInto(int controlId, T& setting) const {
    if (const auto value = ReadSigned(controlId)) setting = static_cast<T>(*value);
  }
  // Checks the button of `value` and clears the others.
  void ShowRadios(std::initializer_list<RadioChoice> choices, int value) const;
  // The value of the checked button, taking the buttons in control-number order (the last
  // checked one wins); nullopt when none is checked.
  std::optional<int> ReadRadios(std::initializer_list<RadioChoice> choices) const;
  template <class T>
  void ReadRadiosInto(std::initializer_list<RadioChoice> choices, T& setting) const {
    if (const auto value = ReadRadios(choices)) setting = static_cast<T>(*value);
  }
  // The Browse button: the shared text-file chooser writing into `path` and edit `pathEditId`.
  void ChooseTextFile(char (&path)[kPathFieldSize], int pathEditId) const;

  // Ends the dialog; commands that arrive afterwards are ignored.
  void End(intptr_t result);

 private:
  const int templateId_;
  FilterPreview* const preview_;
  const int previewButtonId_;
  bool initialising_ = false;
  bool ended_ = false;
};

// Holds the pointer to the filter's settings and the copy for Cancel.
template <class Settings>
class FilterDialog : public FilterDialogBase {
 protected:
  FilterDialog(int templateId, Settings& edited, const FilterActivation* activation,
               int previewButtonId = 0)
      : FilterDialogBase(templateId, PreviewOf(activation), previewButtonId),
        settings(&edited),
        saved(edited) {}
  ~FilterDialog() = default;

  void SaveForCancel() final { saved = *settings; }
  void RestoreSaved() final { *settings = saved; }

  Settings* const settings;
  Settings saved;
};
