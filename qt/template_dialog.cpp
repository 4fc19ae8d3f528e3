/*
 * Turns a dialog template into Qt widgets and translates between them and a Windows-style dialog
 * procedure. User actions go from a widget's signal through Notify and Send to the procedure,
 * which answers through the services and so comes back to the public methods here. RunModal sets
 * the order: init message, window shown, opened handler, modal loop, destroy message. Three flags
 * guard it: ended_ keeps the first result, looping_ tells End whether there is a loop to leave,
 * and destroyed_ cuts off lookups and messages.
 */
#include "qt/template_dialog.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <cmath>
#include <cstring>

#include "platform/headless_dialog.h"

namespace {

// Packs the code into the high half and the control id into the low 16 bits: code 3 with id 5
// gives 0x30005. The mask keeps a negative id from spilling into the code.
uintptr_t CommandParameter(int controlId, uint16_t code) {
  return (static_cast<uintptr_t>(code) << 16) | (static_cast<uintptr_t>(controlId) & 0xffff);
}

// Dialog units as Windows reckons them from the dialog's font: a quarter of the average
// character width across, an eighth of the character height down.
struct DialogUnits {
  double x, y;
  // The sample holds 52 letters. If it is 364 pixels wide, the average is 7 and x is 1.75, so 50
  // units across give 87.5, rounded to 88. A height of 16 makes y 2, so 14 units down give 28.
  explicit DialogUnits(const QFontMetrics& metrics)
      : x(metrics.horizontalAdvance(
              QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) /
          52.0 / 4.0),
        y(metrics.height() / 8.0) {}
  int Across(int units) const { return static_cast<int>(std::lround(units * x)); }
  int Down(int units) const { return static_cast<int>(std::lround(units * y)); }
};

// A label shows "&&" as "&" and takes a single "&" as a mnemonic mark, as a static text does.
QString LabelText(const char* text) {
  const QString source = QString::fromUtf8(text != nullptr ? text : "");
  QString shown;
  for (qsizetype i = 0; i < source.size(); ++i) {
    // Skips the mark and keeps whatever follows it, so "&Name" gives "Name" and "A && B" gives "A
    // & B". A lone "&" at the very end has nothing to mark and is kept.
    if (source[i] == QLatin1Char('&') && i + 1 < source.size()) ++i;
    shown += source[i];
  }
  return shown;
}

// A check box or radio button takes a click anywhere in its rectangle, as a Windows button does,
// not only on its mark and text.
template <class Button>
class WholeAreaButton final : public Button {
 public:
  using Button::Button;

 protected:
  bool hitButton(const QPoint& position) const override { return this->rect().contains(position); }
};

// Guards the casts in IsChecked and SetChecked; push buttons are left out, so they read as
// unchecked.
bool Checkable(ControlKind kind) {
  return kind == ControlKind::CheckBox || kind == ControlKind::RadioButton;
}

}  // namespace

// The match is exact, including case, and a default push button does not count.
bool HasShowPreviewButton(const DialogTemplate& shape) {
  for (const ControlTemplate& control : shape.controls)
    if (control.kind == ControlKind::PushButton && control.text != nullptr &&
        std::strcmp(control.text, "Show Preview") == 0)
      return true;
  return false;
}

// The template is kept by reference, and controls_ points into it, so it must outlive the dialog.
TemplateDialog::TemplateDialog(const DialogTemplate& shape, DialogProcedure procedure,
                               HostedDialogServices& services, QWidget* parent)
    : QDialog(parent), shape_(shape), procedure_(procedure), window_{HostedWindow(services), this} {
  setWindowTitle(QString::fromUtf8(shape.caption != nullptr ? shape.caption : ""));
  // Modal to its owner only, so that the host's preview window beside it takes the mouse too.
  setWindowModality(Qt::WindowModal);
  BuildControls();
}

TemplateDialog::~TemplateDialog() = default;

// The cast relies on hosted being the first member of WindowRecord, since Handle() gives out the
// address of that member. Comparing the services as well rejects a dialog that belongs to another
// services object.
TemplateDialog* TemplateDialog::From(WindowHandle handle, const HostedDialogServices& services) {
  auto* record = static_cast<WindowRecord*>(handle);
  if (record == nullptr || record->hosted.tag != HostedWindow::kTag ||
      record->hosted.services != &services)
    return nullptr;
  return record->dialog;
}

void TemplateDialog::BuildControls() {
  const DialogUnits units(fontMetrics());
  controls_.reserve(shape_.controls.size());
  for (const ControlTemplate& control : shape_.controls) {
    // The size before push_back is the index this control is about to get. The signal handlers
    // keep that index, so controls_ must stay in template order with nothing inserted or removed.
    QWidget* widget = MakeWidget(control, controls_.size());
    widget->setGeometry(units.Across(control.x), units.Down(control.y), units.Across(control.width),
                        units.Down(control.height));
    widget->setEnabled(!control.StartsDisabled());
    controls_.push_back({&control, widget, control.text != nullptr ? control.text : ""});
  }
  // Frames lie under the controls they surround, so that those take the clicks.
  for (const Control& control : controls_)
    if (control.shape->kind == ControlKind::GroupBox) control.widget->lower();
  setFixedSize(units.Across(shape_.width), units.Down(shape_.height));
}

QWidget* TemplateDialog::MakeWidget(const ControlTemplate& control, size_t index) {
  const QString text = QString::fromUtf8(control.text != nullptr ? control.text : "");
  switch (control.kind) {
    case ControlKind::PushButton:
    case ControlKind::DefaultPushButton: {
      auto* button = new QPushButton(text, this);
      button->setDefault(control.kind == ControlKind::DefaultPushButton);
      connect(button, &QPushButton::clicked, this,
              [this, index] { Notify(controls_[index], ButtonClicked); });
      return button;
    }
    case ControlKind::CheckBox: {
      auto* box = new WholeAreaButton<QCheckBox>(text, this);
      // The clicked signal does not fire for setChecked, so a procedure that calls SetChecked gets
      // no command back.
      connect(box, &QCheckBox::clicked, this,
              [this, index] { Notify(controls_[index], ButtonClicked); });
      return box;
    }
    case ControlKind::RadioButton: {
      // The group runs between group starts, as an auto radio button's does on Windows.
      auto* radio = new WholeAreaButton<QRadioButton>(text, this);
      // Qt would otherwise treat all radio buttons of one parent as a single group.
      radio->setAutoExclusive(false);
      connect(radio, &QRadioButton::clicked, this, [this, index] {
        // The group is settled first so that the procedure already reads the new state when the
        // command arrives.
        CheckInGroup(index);
        Notify(controls_[index], ButtonClicked);
      });
      return radio;
    }
    case ControlKind::Edit: {
      auto* edit = new QLineEdit(this);
      if (control.DigitsOnly())
        edit->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
      // textEdited reports only the user's typing; SetText sends its own notification, so each
      // change is reported once.
      connect(edit, &QLineEdit::textEdited, this,
              [this, index] { Notify(controls_[index], EditChanged); });
      return edit;
    }
    case ControlKind::Label: {
      auto* label = new QLabel(LabelText(control.text), this);
      label->setWordWrap(true);
      label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      return label;
    }
    case ControlKind::GroupBox:
      break;
  }
  return new QGroupBox(text, this);
}

intptr_t TemplateDialog::RunModal(intptr_t creationParameter) {
  Send(DialogInit, reinterpret_cast<uintptr_t>(FirstFocusable()), creationParameter);
  // The procedure may end the dialog during init; it is then never shown, and only the destroy
  // message follows.
  if (!ended_) {
    // Asked for again because init may have enabled or disabled controls.
    if (QWidget* focus = FirstFocusable()) focus->setFocus();
    show();
    if (opened) opened(*this);
    looping_ = true;
    exec();
    looping_ = false;
  }
  // A dialog taken down without EndDialog (its window closed by the system) ends as Cancel.
  if (!ended_) End(DialogCancelled);
  // Sent while destroyed_ is still false, so the procedure can read its controls one last time.
  Send(DialogDestroy, 0, 0);
  destroyed_ = true;
  return result_;
}

// The first result stands and later calls are ignored. The value travels in result_, because
// done() takes only an int.
void TemplateDialog::End(intptr_t result) {
  if (ended_) return;
  ended_ = true;
  result_ = result;
  if (looping_) done(0);
}

// The base reject is not called, so the dialog stays open unless the procedure ends it. With no
// Cancel control in the template, the same command goes out with a zero control handle.
void TemplateDialog::reject() {
  if (ended_) return;
  if (const Control* cancel = Find(ControlCancel)) {
    Notify(*cancel, ButtonClicked);
  } else {
    Send(DialogCommand, CommandParameter(ControlCancel, ButtonClicked), 0);
  }
}

// If several controls share an id, the first in template order is found.
const TemplateDialog::Control* TemplateDialog::Find(int controlId) const {
  if (destroyed_ || controlId == kUnaddressedControl) return nullptr;
  for (const Control& control : controls_)
    if (control.shape->id == controlId) return &control;
  return nullptr;
}

QWidget* TemplateDialog::ControlWidget(int controlId) const {
  const Control* control = Find(controlId);
  return control != nullptr ? control->widget : nullptr;
}

bool TemplateDialog::IsChecked(int controlId) const {
  const Control* control = Find(controlId);
  if (control == nullptr || !Checkable(control->shape->kind)) return false;
  return static_cast<QAbstractButton*>(control->widget)->isChecked();
}

void TemplateDialog::SetChecked(int controlId, bool checked) {
  const Control* control = Find(controlId);
  if (control == nullptr || !Checkable(control->shape->kind)) return;
  static_cast<QAbstractButton*>(control->widget)->setChecked(checked);
}

void TemplateDialog::SetEnabled(int controlId, bool enabled) {
  if (const Control* control = Find(controlId)) control->widget->setEnabled(enabled);
}

std::string TemplateDialog::Text(int controlId) const {
  const Control* control = Find(controlId);
  if (control == nullptr) return {};
  // Typing is not mirrored in control.text, so an edit is read from its widget. Other kinds return
  // the text as it was given, with "&" marks still in it.
  if (control->shape->kind == ControlKind::Edit)
    return static_cast<QLineEdit*>(control->widget)->text().toStdString();
  return control->text;
}

void TemplateDialog::SetText(int controlId, const char* text) {
  const Control* found = Find(controlId);
  if (found == nullptr) return;
  auto& control = const_cast<Control&>(*found);
  const QString shown = QString::fromUtf8(text != nullptr ? text : "");
  switch (control.shape->kind) {
    case ControlKind::Edit:
      static_cast<QLineEdit*>(control.widget)->setText(shown);
      // Sent even when the text is unchanged. The procedure runs inside this call, so setting the
      // same edit again from its EditChanged handling comes back here.
      Notify(control, EditChanged);
      return;
    case ControlKind::Label:
      static_cast<QLabel*>(control.widget)->setText(LabelText(text));
      break;
    case ControlKind::GroupBox:
      static_cast<QGroupBox*>(control.widget)->setTitle(shown);
      break;
    default:
      static_cast<QAbstractButton*>(control.widget)->setText(shown);
      break;
  }
  control.text = text != nullptr ? text : "";
}

void TemplateDialog::SetTextOf(WindowHandle handle, const char* text) {
  if (destroyed_ || handle == nullptr) return;
  for (const Control& control : controls_)
    if (control.widget == handle) return SetText(control.shape->id, text);
}

// The group reaches back to the nearest control that starts one and ends before the next that
// does. If controls 3 and 6 start groups, a click on 4 covers 3 to 5, checks 4 and clears the
// other radio buttons. Checking the clicked one also matters when it was already on, since the
// click has just switched it off.
void TemplateDialog::CheckInGroup(size_t index) {
  size_t first = index;
  while (first > 0 && !controls_[first].shape->StartsGroup()) --first;
  size_t end = index + 1;
  while (end < controls_.size() && !controls_[end].shape->StartsGroup()) ++end;
  for (size_t i = first; i < end; ++i)
    if (controls_[i].shape->kind == ControlKind::RadioButton)
      static_cast<QAbstractButton*>(controls_[i].widget)->setChecked(i == index);
}

QWidget* TemplateDialog::FirstFocusable() const {
  for (const Control& control : controls_) {
    const ControlKind kind = control.shape->kind;
    if (control.widget->isEnabled() && kind != ControlKind::Label && kind != ControlKind::GroupBox)
      return control.widget;
  }
  return nullptr;
}

void TemplateDialog::Notify(const Control& control, uint16_t code) {
  Send(DialogCommand, CommandParameter(control.shape->id, code),
       reinterpret_cast<intptr_t>(control.widget));
}

intptr_t TemplateDialog::Send(uint32_t message, uintptr_t first, intptr_t second) {
  // Keeps the destroy message the last one the procedure receives, even if a widget still emits a
  // signal while being torn down.
  if (destroyed_) return 0;
  return procedure_(Handle(), message, first, second);
}
