// The dialog resources inside the DLL hold exactly the template table the headless dialogs are
// built from: caption, size, and every control's kind, id, text, place and style, in order.
#include "dialogs/dialog_templates.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "host/host_context.h"
#include "tests/golden/module_under_test.h"

namespace {

// Handles no message, which leaves the dialog manager's default behaviour in place; the test only
// needs the controls to be created.
INT_PTR CALLBACK Inert(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

std::wstring Wide(const char* utf8) {
  // A source length of -1 makes the count include the terminating null: "OK" gives 3. The buffer
  // needs that room, and the resize below cuts the string back to 2.
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
  std::wstring text(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8, -1, text.data(), length);
  text.resize(static_cast<size_t>(length - 1));
  return text;
}

std::wstring WindowText(HWND window) {
  wchar_t text[256] = {};
  GetWindowTextW(window, text, 256);
  return text;
}

std::string ClassOf(HWND window) {
  char name[32] = {};
  GetClassNameA(window, name, sizeof(name));
  return name;
}

// The window class and type bits a control of each kind must have.
struct KindShape {
  const char* windowClass;
  // The low style bits hold one type number, not separate flags, so the test masks them out and
  // compares the whole value.
  LONG typeMask;
  LONG type;
};
KindShape ShapeOf(ControlKind kind) {
  switch (kind) {
    case ControlKind::PushButton:
      return {"Button", BS_TYPEMASK, BS_PUSHBUTTON};
    case ControlKind::DefaultPushButton:
      return {"Button", BS_TYPEMASK, BS_DEFPUSHBUTTON};
    case ControlKind::CheckBox:
      return {"Button", BS_TYPEMASK, BS_AUTOCHECKBOX};
    case ControlKind::RadioButton:
      return {"Button", BS_TYPEMASK, BS_AUTORADIOBUTTON};
    case ControlKind::GroupBox:
      return {"Button", BS_TYPEMASK, BS_GROUPBOX};
    case ControlKind::Edit:
      // An edit has no type number to compare. With a zero mask the test sees 0 == 0 for whatever
      // style the edit has.
      return {"Edit", 0, 0};
    case ControlKind::Label:
      return {"Static", SS_TYPEMASK, SS_LEFT};
  }
  // No window class is called "?", so a kind without a case fails the class comparison.
  return {"?", 0, 0};
}

// Where the dialog manager puts a control: place and size are each converted from dialog units
// on their own (so the far edge is not the converted far edge).
RECT DialogUnits(HWND dialog, int x, int y, int width, int height) {
  // MapDialogRect scales the four numbers separately. Passing the width and height as right and
  // bottom converts them as sizes, and adding them to the converted corner afterwards gives the
  // far edge with the same rounding as the dialog manager.
  RECT units{x, y, width, height};
  MapDialogRect(dialog, &units);
  return RECT{units.left, units.top, units.left + units.right, units.top + units.bottom};
}

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(WindowsDialogTemplates, ResourcesMatchTheTemplateTable) {
  tovra::Host host;
  golden::ModuleUnderTest module(host);
  // GetModuleHandle finds only modules already loaded in the process, so the module object above
  // has to be built first and outlive the loop.
  HMODULE resources = GetModuleHandleA("Filtres_TOVRA.vdf");
  ASSERT_NE(resources, nullptr);
  for (const DialogTemplate* entry : DialogTemplates()) {
    const DialogTemplate& dialogTemplate = *entry;
    SCOPED_TRACE("template " + std::to_string(dialogTemplate.id));
    HWND dialog =
        CreateDialogParamA(resources, MAKEINTRESOURCEA(dialogTemplate.id), nullptr, &Inert, 0);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(WindowText(dialog), Wide(dialogTemplate.caption));
    RECT client;
    GetClientRect(dialog, &client);
    EXPECT_TRUE(
        SameRect(client, DialogUnits(dialog, 0, 0, dialogTemplate.width, dialogTemplate.height)));

    // The dialog manager creates controls in template order and the sibling chain keeps that
    // order, so one walk along it can be matched with the table entry by entry.
    HWND child = GetWindow(dialog, GW_CHILD);
    for (const ControlTemplate& control : dialogTemplate.controls) {
      SCOPED_TRACE("control " + std::to_string(control.id) + " \"" + control.text + "\"");
      ASSERT_NE(child, nullptr) << "fewer controls than the table";
      const KindShape shape = ShapeOf(control.kind);
      const LONG style = GetWindowLongA(child, GWL_STYLE);
      EXPECT_EQ(GetDlgCtrlID(child), control.id);
      EXPECT_STRCASEEQ(ClassOf(child).c_str(), shape.windowClass);
      EXPECT_EQ(style & shape.typeMask, shape.type);
      EXPECT_EQ((style & WS_GROUP) != 0, control.StartsGroup());
      EXPECT_EQ((style & WS_DISABLED) != 0, control.StartsDisabled());
      if (control.kind == ControlKind::Edit) {
        EXPECT_EQ((style & ES_NUMBER) != 0, control.DigitsOnly());
      } else {
        EXPECT_EQ(WindowText(child), Wide(control.text));
      }
      RECT place;
      GetWindowRect(child, &place);
      // Treats the rectangle as two corner points and moves both from screen to client
      // coordinates, in which the table's places are given.
      MapWindowPoints(HWND_DESKTOP, dialog, reinterpret_cast<POINT*>(&place), 2);
      EXPECT_TRUE(SameRect(
          place, DialogUnits(dialog, control.x, control.y, control.width, control.height)));
      child = GetWindow(child, GW_HWNDNEXT);
    }
    // The walk has taken one sibling for each table entry, so a window left here is a control the
    // table does not list.
    EXPECT_EQ(child, nullptr) << "more controls than the table";
    DestroyWindow(dialog);
  }
}

}  // namespace
