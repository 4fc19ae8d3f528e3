// Dialogs that are only number fields and check boxes, described by a table instead of a class
// each: the table names every control and the setting it shows and sets; OK reads them all,
// Cancel puts back the copy taken at opening (FilterDialog).
//
//   using S = TOVRA_X::Settings;
//   constexpr NumberField<S> kNumbers[] = {Number<&S::size>(XSizeEdit)};
//   constexpr FieldTable<S> kXDialog{XTemplate, kNumbers};
//   bool TOVRA_X::Configure(WindowHandle parent) {
//     return RunTableDialog(kXDialog, settings, activation, parent);
//   }
#pragma once

#include <cstdint>
#include <span>

#include "dialogs/filter_dialog.h"

// How a number field shows its setting. Typed text is always read as an unsigned number whose
// low bits the setting keeps; a field shown signed shows a negative value a script gave as
// itself.
enum class Shown : uint8_t { Unsigned, Signed };

template <class Settings>
struct NumberField {
  int controlId;
  Shown shown;
  int64_t (*get)(const Settings&);
  void (*set)(Settings&, uint32_t);
};

template <class Settings>
struct CheckField {
  int controlId;
  bool (*get)(const Settings&);
  void (*set)(Settings&, bool);
  bool refreshesPreview;  // a click redraws the preview's frame
};

template <class Settings>
struct FieldTable {
  int templateId;
  std::span<const NumberField<Settings>> numbers;
  std::span<const CheckField<Settings>> checks = {};
  int previewButtonId = 0;  // 0: the template has no "Show Preview" button
};

namespace table_dialog {

template <class Member>
struct MemberOf;
template <class Settings, class Value>
struct MemberOf<Value Settings::*> {
  using Owner = Settings;
  using Type = Value;
};

}  // namespace table_dialog

// The number field of setting `Member` in edit `controlId`.
template <auto Member>
constexpr auto Number(int controlId, Shown shown = Shown::Unsigned) {
  using Settings = typename table_dialog::MemberOf<decltype(Member)>::Owner;
  using Value = typename table_dialog::MemberOf<decltype(Member)>::Type;
  return NumberField<Settings>{
      controlId, shown, [](const Settings& s) { return static_cast<int64_t>(s.*Member); },
      [](Settings& s, uint32_t value) { s.*Member = static_cast<Value>(value); }};
}

// The check box of flag `Member` in control `controlId`.
template <auto Member>
constexpr auto Flag(int controlId, bool refreshesPreview = false) {
  using Settings = typename table_dialog::MemberOf<decltype(Member)>::Owner;
  return CheckField<Settings>{controlId,
                              [](const Settings& s) { return static_cast<bool>(s.*Member); },
                              [](Settings& s, bool value) { s.*Member = value; }, refreshesPreview};
}

template <class Settings>
class TableDialog final : public FilterDialog<Settings> {
 public:
  TableDialog(const FieldTable<Settings>& table, Settings& edited,
              const FilterActivation* activation)
      : FilterDialog<Settings>(table.templateId, edited, activation, table.previewButtonId),
        table_(table) {}

 private:
  void ShowSettings() override {
    for (const NumberField<Settings>& field : table_.numbers) {
      const int64_t value = field.get(*this->settings);
      if (field.shown == Shown::Signed) {
        this->ShowSigned(field.controlId, static_cast<int32_t>(value));
      } else {
        this->ShowUnsigned(field.controlId, static_cast<uint32_t>(value));
      }
    }
    for (const CheckField<Settings>& field : table_.checks)
      this->Check(field.controlId, field.get(*this->settings));
  }

  void ReadControls() override {
    for (const NumberField<Settings>& field : table_.numbers)
      if (const auto value = this->ReadUnsigned(field.controlId))
        field.set(*this->settings, *value);
    for (const CheckField<Settings>& field : table_.checks)
      field.set(*this->settings, this->Checked(field.controlId));
  }

  bool OnCommand(int controlId) override {
    for (const CheckField<Settings>& field : table_.checks) {
      if (field.controlId != controlId) continue;
      if (field.refreshesPreview) this->ReadAndRefreshFrame();
      return true;
    }
    return false;
  }

  const FieldTable<Settings>& table_;
};

// Runs the dialog of `table` on `settings`; true when it ended with OK.
template <class Settings>
bool RunTableDialog(const FieldTable<Settings>& table, Settings& settings,
                    const FilterActivation* activation, WindowHandle parent) {
  return TableDialog<Settings>(table, settings, activation).Run(parent);
}
