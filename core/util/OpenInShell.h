#pragma once

#include <wx/string.h>

// Opens in the file manager the folder that path names: a path ending in "/" opens itself, any
// other path the folder that holds it. With isFolder, a missing folder is created first with
// its parents. The third switch has no effect.
void OpenInShell(const wxString& path, bool isFolder, bool unused = false);
