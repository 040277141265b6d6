// Whether a window opens over the window it belongs to, as the program's windows do: centred on it as far
// as the screen lets it, for the tests that a window opens where the user is looking.
#pragma once

#include "common/ui/WindowPlace.h"

#include <wx/window.h>

#include <cstdlib>
#include <string>

namespace quor_test {
/// Why `window` does not stand centred on `owner` (moved in where the screen ends); empty when it does.
inline std::string offItsOwner(const wxWindow& window, const wxWindow& owner)
{
    constexpr int kSlack = 3; // a half pixel each way of the centring, a frame's odd pixel
    const wxRect rect = window.GetScreenRect();
    const wxRect around = owner.GetScreenRect();
    const wxRect centred =
        WindowPlace::FitInside(wxRect(around.x + (around.width - rect.width) / 2,
                                      around.y + (around.height - rect.height) / 2, rect.width, rect.height),
                               WindowPlace::ScreenArea(&window));
    if (std::abs(rect.x - centred.x) <= kSlack && std::abs(rect.y - centred.y) <= kSlack)
        return std::string();
    return wxString::Format("at %d,%d %dx%d, not at %d,%d centred on its owner at %d,%d %dx%d", rect.x,
                            rect.y, rect.width, rect.height, centred.x, centred.y, around.x, around.y,
                            around.width, around.height)
        .utf8_string();
}
} // namespace quor_test
