// What the gauges showing several symbols of one profile share: safe number texts from descriptor
// formats, the profile id a gauge record holds, the "Profiles..." submenu and the stored profile choice.
#pragma once

#include "common/Containers.h"

#include <wx/string.h>
#include <wx/variant.h>

#include <functional>
#include <vector>

class MultiSymbolGaugeDesc;
class MultiSymbolGaugeDescMgr;
class RTDataMgrBase;
class QuorWidgetBase;
class wxMenu;

namespace multigauge {

/// The number formatted as a descriptor's "numformat" asks. A format printf cannot take safely (another
/// conversion, several, unbounded widths) becomes "%g", logged once per format; an empty one gives an
/// empty text.
wxString FormatNumber(const wxString& format, double value);

/// A stored number as a double: a null value and a text that is no number read as 0.
double AsDouble(const wxVariant& value);

/// The profile id a gauge record's descriptor name holds: its leading decimal number (blanks and a sign
/// allowed); 0 without one, and for a number outside int.
int ProfileIdFromText(const wxString& text);

/// Fills `submenu` with one radio item per profile of the store, in id order, the current one checked.
/// The items take the ids of `itemIds` (grown with fresh ids as needed, so that a menu built at every
/// right click reuses them); `menuIds` maps each used item id to its profile id.
void FillProfileMenu(wxMenu* submenu, MultiSymbolGaugeDescMgr* store, int currentId,
                     std::vector<int>& itemIds, Int2IntHash& menuIds);

/// The two items under the profiles that open the profile editor: on the shown profile, on all of them.
extern const int EditShownProfileId;
extern const int OpenProfileEditorId;
/// Appends a separator and "Edit selected profile" and "Open descriptor editor" to the profile submenu.
void AppendEditorItems(wxMenu* submenu);
/// Opens the profile editor for the gauge over `store`: on the gauge's own profile, or on all profiles.
void OpenProfileEditor(QuorWidgetBase* gauge, const wxString& title, MultiSymbolGaugeDescMgr* store,
                       bool allProfiles, int profileId);

/// Registers every row's symbol of the profile with the manager and remembers 0.0 for it; nothing
/// without a profile or a manager.
void RegisterProfileSymbols(MultiSymbolGaugeDesc* profile, RTDataMgrBase* manager, DoubleHash& remembered);
/// Releases every row's symbol the profile has now and forgets the remembered values.
void UnregisterProfileSymbols(MultiSymbolGaugeDesc* profile, RTDataMgrBase* manager, DoubleHash& remembered);

/// Writes the profile id into the gauge's record and stores it with the gauge group. A store that fails
/// is reported to the user and logged; the gauge keeps showing the chosen profile.
void SaveProfileChoice(QuorWidgetBase* gauge, int profileId);

/// The profile a gauge shows, whether its symbols are registered with the realtime manager, and the
/// items of the gauge's "Profiles..." submenu.
class ProfileChoice
{
public:
    MultiSymbolGaugeDesc* profile(MultiSymbolGaugeDescMgr* store) const;
    /// Registers the profile's symbols once, until `unregisterSymbols`.
    void registerSymbols(MultiSymbolGaugeDescMgr* store, RTDataMgrBase* manager, DoubleHash& remembered);
    void unregisterSymbols(MultiSymbolGaugeDescMgr* store, RTDataMgrBase* manager, DoubleHash& remembered);
    /// Appends the "Profiles..." submenu with the editor's items to `menu`; `bind` is called once for each
    /// item id the gauge has not bound before. `itemIds` are the ids the gauge's class reuses.
    void appendMenu(wxMenu* menu, MultiSymbolGaugeDescMgr* store, std::vector<int>& itemIds,
                    const std::function<void(int)>& bind);
    /// True when `itemId` is one of the submenu's profiles, which goes to `profileId`.
    bool chosenBy(int itemId, int& profileId) const;
    /// The gauge shows another profile: the old one's symbols are released, the choice is stored with
    /// the gauge, and the manager asked for the symbols viewers want now (the new profile's register at
    /// the next refresh). The gauge redraws itself.
    void choose(int profileId, QuorWidgetBase* gauge, MultiSymbolGaugeDescMgr* store, RTDataMgrBase* manager,
                DoubleHash& remembered);

    int id = 0;
    bool registered = false;
    Int2IntHash menuIds;

private:
    size_t m_boundItems = 0;
};

} // namespace multigauge
