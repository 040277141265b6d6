// The keys every tool window answers alike, whoever built it: Escape does what its Cancel or Close does
// (its close box, or its pane's, where it has neither), F1 opens its help page. The window's own handling of
// either key comes first; only a key it leaves goes here.
#pragma once

#include <functional>

class wxTopLevelWindow;
class wxWindow;

namespace WindowKeys {
/// Opens the help page of a window whose own handling left F1; false when it has none (the key goes on).
using ShowHelp = std::function<bool(wxTopLevelWindow* window)>;

/// Gives `window` the two keys, once (a second call does nothing); `showHelp` opens its help page.
void Install(wxTopLevelWindow* window, ShowHelp showHelp);

/// Gives the keyboard to a control of the active `window` where none of its shown, enabled controls holds
/// it (the one that held it was hidden, a drawn window has none): without it the window hears no key, not
/// Escape.
void KeepKeyboard(wxTopLevelWindow* window);

/// Gives the keyboard to the first shown, enabled control of `part` (a page as it shows) that can take
/// it; false where it has none.
bool FocusFirstControl(wxWindow* part);

/// The enabled, shown Cancel or Close button of `window` (by its id, else by its label, Close before
/// Cancel where it has both), else null.
wxWindow* CancelButton(wxWindow* window);

/// What Escape does in `window`: clicks its Cancel or Close button, else closes it as its close box
/// does (which asks first where the window holds unsaved changes). False for a window without a frame
/// (a tip, a splash), which is not the user's to close.
bool Escape(wxTopLevelWindow* window);
} // namespace WindowKeys
