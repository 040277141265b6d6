#include "common/ui/WindowPlace.h"

#include <wx/display.h>
#include <wx/sizer.h>
#include <wx/time.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>

namespace WindowPlace {
wxRect ScreenArea(const wxWindow* window)
{
    if (wxDisplay::GetCount() == 0)
        return wxRect(wxPoint(0, 0), wxGetDisplaySize());
    int index = window ? wxDisplay::GetFromWindow(window) : wxNOT_FOUND;
    if (index == wxNOT_FOUND)
        index = 0;
    const wxRect area = wxDisplay(static_cast<unsigned>(index)).GetClientArea();
    return area.IsEmpty() ? wxDisplay(static_cast<unsigned>(index)).GetGeometry() : area;
}

int InsideHeight(const wxWindow* window)
{
    // A window manager's title bar and frame, as the desktops this program runs on draw them.
    constexpr int kTitleBarAndFrame = 40;
    return ScreenArea(window).height - kTitleBarAndFrame;
}

wxRect FitInside(wxRect rect, const wxRect& area)
{
    rect.width = std::min(rect.width, area.width);
    rect.height = std::min(rect.height, area.height);
    rect.x = std::max(area.x, std::min(rect.x, area.GetRight() + 1 - rect.width));
    rect.y = std::max(area.y, std::min(rect.y, area.GetBottom() + 1 - rect.height));
    return rect;
}

namespace {
/// Shrinks a minimum size that is larger than the screen, so that the window can be made to fit.
void limitMinimum(wxTopLevelWindow* window)
{
    const wxRect area = ScreenArea(window);
    const wxSize least = window->GetMinSize();
    if (least.x > area.width || least.y > area.height)
        window->SetMinSize(wxSize(least.x > 0 ? std::min(least.x, area.width) : least.x,
                                  least.y > 0 ? std::min(least.y, area.height) : least.y));
}

/// False for a window the toolkit has not yet given its size: under a window manager that tells a window
/// its frame before it maps it, a window shows first with an inside of a pixel or two and takes the size
/// it asked for a moment later. Sized or centred at that moment, it would keep the tiny size.
bool sizedYet(const wxTopLevelWindow* window)
{
    const wxSize client = window->GetClientSize();
    return client.x >= 8 && client.y >= 8;
}

/// A window whose controls need more room than its inside has grows to give it them, as far as the screen
/// lets it. A window sized to its layout before the window manager's frame was known has lost the frame's
/// border and title bar from its inside: its lowest and rightmost controls would be cut.
void growToControls(wxTopLevelWindow* window, const wxRect& area)
{
    wxSizer* sizer = window->GetSizer();
    if (!sizer || !sizedYet(window))
        return;
    const wxSize need = sizer->GetMinSize();
    const wxSize client = window->GetClientSize();
    if (client.x >= need.x && client.y >= need.y)
        return;
    const wxSize outer = window->GetSize();
    const wxSize frame = outer - client;
    wxSize grown(std::max(client.x, need.x) + frame.x, std::max(client.y, need.y) + frame.y);
    grown.DecTo(area.GetSize());
    if (grown != outer)
        window->SetSize(grown);
}

/// The window's outer rectangle brought onto the screen. The window manager's frame is part of
/// GetRect() once it is known; until then the client area is what there is.
void fit(wxTopLevelWindow* window)
{
    if (!window || window->IsBeingDeleted() || window->IsMaximized() || window->IsFullScreen() ||
        window->IsIconized())
        return;
    limitMinimum(window);
    const wxRect area = ScreenArea(window);
    growToControls(window, area);
    const wxRect rect = window->GetRect();
    const wxRect inside = FitInside(rect, area);
    if (inside != rect)
        window->SetSize(inside);
}

/// The windows whose first moments on the screen are watched already. A window gone leaves a null
/// reference: a new window made at its address is new to the screen (it opened at the corner, unplaced).
std::map<const wxWindow*, wxWeakRef<wxWindow>>& watchedWindows()
{
    static std::map<const wxWindow*, wxWeakRef<wxWindow>> windows;
    return windows;
}

bool isWatched(const wxWindow* window)
{
    const auto found = watchedWindows().find(window);
    return found != watchedWindows().end() && found->second;
}
} // namespace

void Settle(wxTopLevelWindow* window)
{
    if (!window || window->IsBeingDeleted())
        return;
    fit(window);
    window->CallAfter([window] { fit(window); });
    if (isWatched(window))
        return;
    watchedWindows()[window] = window;
    // The window manager puts its frame and title bar around a window only as it maps it, which makes
    // the window taller than it was placed: in the first moments after it shows, each size or move brings
    // it back onto the screen. Later moves are the user's.
    const wxLongLong shownAt = wxGetLocalTimeMillis();
    constexpr long settleMs = 2000;
    auto settling = [window, shownAt](wxEvent& event) {
        event.Skip();
        if (event.GetEventObject() != window || wxGetLocalTimeMillis() - shownAt > settleMs)
            return;
        window->CallAfter([window] { fit(window); });
    };
    window->Bind(wxEVT_SIZE, [settling](wxSizeEvent& event) { settling(event); });
    window->Bind(wxEVT_MOVE, [settling](wxMoveEvent& event) { settling(event); });
    window->Bind(wxEVT_DESTROY, [window](wxWindowDestroyEvent& event) {
        event.Skip();
        if (event.GetEventObject() == window)
            watchedWindows().erase(window);
    });
}

namespace {
/// Settles the window as it first shows.
void settleWhenShown(wxTopLevelWindow* window)
{
    if (window->IsShown())
    {
        Settle(window);
        return;
    }
    window->Bind(wxEVT_SHOW, [window](wxShowEvent& event) {
        event.Skip();
        if (event.IsShown() && event.GetEventObject() == window)
            Settle(window);
    });
}
} // namespace

void CentreOnParent(wxTopLevelWindow* window, wxWindow* parent)
{
    if (!window)
        return;
    limitMinimum(window);
    const wxRect area = ScreenArea(parent ? parent : window);
    wxSize size = window->GetSize();
    size.IncTo(window->GetMinSize());
    size.DecTo(area.GetSize());
    // A parent that is hidden or iconized has no place worth centring on.
    const bool onParent = parent && parent->IsShownOnScreen();
    const wxRect around = onParent ? parent->GetScreenRect() : area;
    const wxRect rect(around.x + (around.width - size.x) / 2, around.y + (around.height - size.y) / 2, size.x,
                      size.y);
    window->SetSize(FitInside(rect, area));
    settleWhenShown(window);
}

namespace {
/// Where a window nothing placed stands: at the screen's top-left corner (where the framework, and a
/// window manager that finds no free room, puts one), or in the middle of the screen.
bool unplacedAt(const wxRect& rect, const wxRect& area, bool screenCentreIsUnplaced)
{
    const wxPoint screenCentre(area.x + (area.width - rect.width) / 2,
                               area.y + (area.height - rect.height) / 2);
    const bool corner = rect.GetPosition() == wxPoint(0, 0) || rect.GetPosition() == area.GetTopLeft();
    const bool centred = screenCentreIsUnplaced && std::abs(rect.x - screenCentre.x) <= 1 &&
                         std::abs(rect.y - screenCentre.y) <= 1;
    return corner || centred;
}

/// `window` at its size centred on `owner`, as far as the screen lets it.
void recentre(wxTopLevelWindow* window, const wxWeakRef<wxWindow>& owner)
{
    if (!owner || !owner->IsShownOnScreen() || window->IsBeingDeleted() || window->IsMaximized() ||
        window->IsFullScreen())
        return;
    const wxRect around = owner->GetScreenRect();
    const wxRect rect = window->GetRect();
    const wxRect centred =
        FitInside(wxRect(around.x + (around.width - rect.width) / 2,
                         around.y + (around.height - rect.height) / 2, rect.width, rect.height),
                  ScreenArea(window));
    if (centred.GetPosition() != rect.GetPosition())
        window->Move(centred.GetPosition());
}
} // namespace

void SettleFirstShow(wxTopLevelWindow* window, wxWindow* owner, bool screenCentreIsUnplaced)
{
    if (!window || window->IsBeingDeleted())
        return;
    wxWindow* around = owner ? wxGetTopLevelParent(owner) : nullptr;
    if (around == window)
        around = nullptr;
    if (!isWatched(window) && !window->IsMaximized() && !window->IsFullScreen() && around &&
        around->IsShownOnScreen())
    {
        auto centring =
            std::make_shared<bool>(unplacedAt(window->GetRect(), ScreenArea(window), screenCentreIsUnplaced));
        // One not yet sized is centred once it takes its size, below.
        if (*centring && sizedYet(window))
            CentreOnParent(window, around);
        // In its first moments on the screen a window may change its size (a list filled, a text wrapped),
        // and a window manager places one that asked for no place only as it maps it, at the screen's
        // corner where the main window leaves it no free room: a window centred, or put at the corner, is
        // (again) centred on its owner at its size. Later moves are the user's.
        const wxLongLong shownAt = wxGetLocalTimeMillis();
        wxWeakRef<wxWindow> ownerRef(around);
        auto again = [window, ownerRef, shownAt, centring](wxEvent& event) {
            event.Skip();
            if (event.GetEventObject() != window || wxGetLocalTimeMillis() - shownAt > 2000)
                return;
            window->CallAfter([window, ownerRef, centring] {
                if (!sizedYet(window) ||
                    (!*centring && !unplacedAt(window->GetRect(), ScreenArea(window), false)))
                    return;
                *centring = true;
                recentre(window, ownerRef);
            });
        };
        window->Bind(wxEVT_SIZE, [again](wxSizeEvent& event) { again(event); });
        window->Bind(wxEVT_MOVE, [again](wxMoveEvent& event) { again(event); });
    }
    Settle(window);
}

void KeepOnScreen(wxTopLevelWindow* window)
{
    if (!window)
        return;
    limitMinimum(window);
    wxSize size = window->GetSize();
    if (size.x < window->GetMinSize().x || size.y < window->GetMinSize().y)
    {
        size.IncTo(window->GetMinSize());
        window->SetSize(size);
    }
    fit(window);
    settleWhenShown(window);
}
} // namespace WindowPlace
