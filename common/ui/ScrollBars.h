// The scroll bars of a native scrolled text stand beside it all the time, not only while the pointer moves
// over it (the toolkit's overlay bars): a text that runs on past its end shows that it does.
#pragma once

class wxWindow;

/// Keeps the scroll bars of `scrolled` (a multi-line text control) in view; nothing where the toolkit has
/// no overlay bars.
void KeepScrollBarShown(wxWindow* scrolled);
