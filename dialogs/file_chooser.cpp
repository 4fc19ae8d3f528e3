#include "dialogs/file_chooser.h"

#include "platform/dialog_services.h"

void ChooseTextFile(WindowHandle dialog, char (&path)[kPathFieldSize], int pathEditId) {
  DialogServices& services = PlatformDialogServices();
  path[0] = '\0';
  const FileOpenRequest request{"Select File", "Text Files", "*.txt", true};
  // A failed or cancelled choice may leave anything in the buffer: only a success counts.
  if (!services.ChooseFileToOpen(dialog, request, path, kPathFieldSize)) path[0] = '\0';
  path[kPathFieldSize - 1] = '\0';
  if (path[0] != '\0') services.SetText(dialog, pathEditId, path);
}
