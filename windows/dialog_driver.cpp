/*
 * Finds a dialog by polling, then works it through window messages, so the thread that owns the
 * dialog does the work while another thread drives it. WaitForDialog yields the handle a
 * DialogDriver is built on; the driver keeps no other state and looks controls up by id on each
 * call. WaitUntilClosed belongs after the click that ends the dialog. SaveScreenshot repaints the
 * window, copies it into a memory bitmap and writes that to disk.
 */
#include "windows/dialog_driver.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace tovra::windows {
namespace {

constexpr int kPollMilliseconds = 20;
constexpr int kPatienceMilliseconds = 30000;

struct Search {
  const char* caption;
  HWND owner;
  HWND found;
};

// EnumWindows goes on while this returns TRUE, so the first match ends the search. #32770 is the
// window class of standard dialogs; testing it keeps out other windows with the same caption.
BOOL CALLBACK MatchDialog(HWND window, LPARAM parameter) {
  auto* search = reinterpret_cast<Search*>(parameter);
  char text[256];
  char className[32];
  GetClassNameA(window, className, sizeof(className));
  GetWindowTextA(window, text, sizeof(text));
  if (std::strcmp(className, "#32770") != 0 || std::strcmp(text, search->caption) != 0 ||
      !IsWindowVisible(window))
    return TRUE;
  if (search->owner != nullptr && GetWindow(window, GW_OWNER) != search->owner) return TRUE;
  search->found = window;
  return FALSE;
}

}  // namespace

HWND WaitForDialog(const char* caption, HWND owner) {
  // Only the sleeps are counted: 30000 / 20 allows 1500 tries.
  for (int waited = 0; waited < kPatienceMilliseconds; waited += kPollMilliseconds) {
    Search search{caption, owner, nullptr};
    EnumWindows(&MatchDialog, reinterpret_cast<LPARAM>(&search));
    if (search.found != nullptr) {
      // Let the dialog finish its initialisation and first paint before anyone touches it.
      SendMessageA(search.found, WM_NULL, 0, 0);
      return search.found;
    }
    Sleep(kPollMilliseconds);
  }
  return nullptr;
}

bool WaitUntilClosed(HWND window) {
  for (int waited = 0; waited < kPatienceMilliseconds; waited += kPollMilliseconds) {
    if (!IsWindow(window)) return true;
    Sleep(kPollMilliseconds);
  }
  return false;
}

void DialogDriver::Click(int id) const { SendMessageA(Control(id), BM_CLICK, 0, 0); }

void DialogDriver::ClickAndGoOn(int id) const { PostMessageA(Control(id), BM_CLICK, 0, 0); }

void DialogDriver::Type(int id, std::string_view text) const {
  HWND edit = Control(id);
  // With everything selected, the first typed character replaces the old text. Empty text has no
  // such character, so a backspace deletes the selection instead.
  SendMessageA(edit, EM_SETSEL, 0, -1);
  if (text.empty()) SendMessageA(edit, WM_CHAR, VK_BACK, 0);
  for (char c : text) SendMessageA(edit, WM_CHAR, static_cast<unsigned char>(c), 0);
}

void DialogDriver::Paste(int id, const char* text) const {
  SendMessageA(Control(id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
}

std::string DialogDriver::Text(int id) const {
  char text[512] = {};
  SendMessageA(Control(id), WM_GETTEXT, sizeof(text), reinterpret_cast<LPARAM>(text));
  return text;
}

bool DialogDriver::Checked(int id) const {
  return SendMessageA(Control(id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

bool DialogDriver::Enabled(int id) const { return IsWindowEnabled(Control(id)) != FALSE; }

bool DialogDriver::SaveScreenshot(const std::string& path) const {
  RedrawWindow(dialog_, nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  SendMessageA(dialog_, WM_NULL, 0, 0);
  RECT rect;
  GetWindowRect(dialog_, &rect);
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  if (width <= 0 || height <= 0) return false;

  HDC windowDc = GetWindowDC(dialog_);
  HDC memoryDc = CreateCompatibleDC(windowDc);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;  // bottom-up, as BMP files store it
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(windowDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ previous = SelectObject(memoryDc, bitmap);
  BitBlt(memoryDc, 0, 0, width, height, windowDc, 0, 0, SRCCOPY);
  // GDI may batch drawing calls, so the copy has to be flushed before the bits are read directly.
  GdiFlush();

  // BMP rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and is stored as
  // 16.
  const DWORD rowBytes = ((static_cast<DWORD>(width) * 3 + 3) / 4) * 4;
  const DWORD imageBytes = rowBytes * static_cast<DWORD>(height);
  BITMAPFILEHEADER file{};
  file.bfType = 0x4D42;  // "BM"
  file.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
  file.bfSize = file.bfOffBits + imageBytes;
  bool written = false;
  if (FILE* out = std::fopen(path.c_str(), "wb")) {
    written = std::fwrite(&file, sizeof(file), 1, out) == 1 &&
              std::fwrite(&info.bmiHeader, sizeof(info.bmiHeader), 1, out) == 1 &&
              std::fwrite(bits, 1, imageBytes, out) == imageBytes;
    // fclose stands first so that the file is closed even after a failed write, and an error in
    // its last flush also counts as failure.
    written = std::fclose(out) == 0 && written;
  }
  // A bitmap must not be deleted while a device context has it selected, so the previous object
  // goes back first.
  SelectObject(memoryDc, previous);
  DeleteObject(bitmap);
  DeleteDC(memoryDc);
  ReleaseDC(dialog_, windowDc);
  return written;
}

std::string ScreenshotDirectory() {
  const char* directory = std::getenv("TOVRA_SCREENSHOT_DIR");
  return directory != nullptr ? directory : "";
}

}  // namespace tovra::windows
