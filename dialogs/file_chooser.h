// The Browse button of the dialogs that take a text file: asks the user for a file through the
// system's file-open dialog and shows the chosen name in the dialog's path field.
#pragma once

#include "frame/settings_text.h"
#include "platform/plugin_records.h"

// Clears `path`, opens the file-open dialog owned by `dialog` ("Select File", one "Text Files"
// entry showing "*.txt", confirmation asked when the named file does not exist) writing into
// `path`, and, when a name was chosen, writes it into the edit `pathEditId`. A cancelled choice
// leaves `path` empty and the edit as it was.
void ChooseTextFile(WindowHandle dialog, char (&path)[kPathFieldSize], int pathEditId);
