// Folder and file names built from outside text (an ECU name, a device name from settings) must stay
// one level inside their parent folder.
#pragma once
#include <wx/string.h>

namespace PathNames {
/// `text` as one path component: separators and control characters become "_", and a component that
/// would name the folder itself or its parent ("", ".", "..") becomes "_".
wxString SafeComponent(const wxString& text);
} // namespace PathNames
