/*
 * Holds the helpers with which a multi-symbol gauge formats its numbers and keeps its profile
 * choice. ProfileChoice ties them together: its id picks the profile in the store, its flag keeps
 * symbol registration paired with release, and its menu map turns a clicked item back into a
 * profile id. Choosing a profile releases the old symbols, switches the id, notifies the realtime
 * manager and then saves the record.
 */
#include "widgets/multi/MultiGaugeShared.h"

#include "common/LabelFormat.h"
#include "common/Logger.h"
#include "common/QuorException.h"
#include "config/UserLog.h"
#include "data/RTDataMgr.h"
#include "descriptors/MultiSymbolGaugeDesc.h"
#include "descriptors/ui/MultiGaugeDescEditor.h"
#include "widgets/QuorWidgetBase.h"

#include <wx/menu.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <set>

namespace multigauge {

wxString FormatNumber(const wxString& format, double value)
{
    if (format.empty())
        return wxString();
    // The format goes to a printf-style call with one double, so a conversion expecting something
    // else must not get through.
    if (LabelFormat::isUsable(format))
        return wxString::Format(format, value);
    static std::set<wxString> reported;
    // insert reports true just for a format not yet in the set, so a gauge redrawing with the same
    // bad format logs it once per program run.
    if (reported.insert(format).second)
        Logger::log(
            LOG_MESSAGE,
            wxString::Format("the number format \"%s\" is refused, \"%%g\" shows the numbers", format));
    return wxString::Format("%g", value);
}

double AsDouble(const wxVariant& value)
{
    if (value.IsNull())
        return 0.0;
    double d = 0.0;
    // ToCDouble expects a decimal point whatever the user's locale, and the whole text must be a
    // number: "1.5" gives 1.5, "1.5 bar" gives 0.
    if (value.GetType() == "string")
        return value.GetString().ToCDouble(&d) ? d : 0.0;
    return value.Convert(&d) ? d : 0.0;
}

int ProfileIdFromText(const wxString& text)
{
    const std::string bytes = text.ToStdString();
    // strtol sets errno on overflow but never clears it, so a stale ERANGE would reject a good id.
    errno = 0;
    char* end = nullptr;
    const long id = std::strtol(bytes.c_str(), &end, 10);
    // "12abc" gives 12; "abc" leaves end at the start and gives 0. The int limits matter where
    // long is wider: 3000000000 parses there but does not fit an int.
    if (end == bytes.c_str() || errno == ERANGE || id < INT_MIN || id > INT_MAX)
        return 0;
    return static_cast<int>(id);
}

void FillProfileMenu(wxMenu* submenu, MultiSymbolGaugeDescMgr* store, int currentId,
                     std::vector<int>& itemIds, Int2IntHash& menuIds)
{
    menuIds.clear();
    std::vector<int> ids;
    if (store)
        for (const auto& entry : store->m_profiles)
            ids.push_back(entry.first);
    std::sort(ids.begin(), ids.end());
    // The list never shrinks: with 3 ids and 5 profiles two are added, and with 2 profiles later
    // the spare ids wait unused.
    while (itemIds.size() < ids.size())
        itemIds.push_back(wxNewId());
    for (size_t i = 0; i < ids.size(); ++i)
    {
        menuIds[itemIds[i]] = ids[i];
        wxMenuItem* item = submenu->AppendRadioItem(itemIds[i], store->m_profiles[ids[i]].GetName());
        item->Check(ids[i] == currentId);
    }
}

const int EditShownProfileId = wxNewId();
const int OpenProfileEditorId = wxNewId();

void AppendEditorItems(wxMenu* submenu)
{
    submenu->AppendSeparator();
    submenu->Append(EditShownProfileId, "Edit selected profile");
    submenu->Append(OpenProfileEditorId, "Open descriptor editor");
}

void OpenProfileEditor(QuorWidgetBase* gauge, const wxString& title, MultiSymbolGaugeDescMgr* store,
                       bool allProfiles, int profileId)
{
    // A frame of its own that goes when it closes; the gauge keeps no pointer to it.
    new MultiGaugeDescEditor(gauge, title, gauge->GetDescManager(), store, allProfiles, gauge, true,
                             allProfiles ? -1 : profileId);
}

void RegisterProfileSymbols(MultiSymbolGaugeDesc* profile, RTDataMgrBase* manager, DoubleHash& remembered)
{
    if (!profile || !manager)
        return;
    for (size_t i = 0; i < profile->m_symbols.GetCount(); ++i)
    {
        const wxString name = profile->m_symbols[i]["symbol_name"].MakeString();
        // A name standing in two rows is registered twice but remembered once; the release also
        // goes row by row, so the calls balance while the rows stay the same.
        manager->registerSymbol(name);
        remembered[name] = 0.0;
    }
}

void UnregisterProfileSymbols(MultiSymbolGaugeDesc* profile, RTDataMgrBase* manager, DoubleHash& remembered)
{
    if (profile && manager)
        for (size_t i = 0; i < profile->m_symbols.GetCount(); ++i)
            manager->unregisterSymbol(profile->m_symbols[i]["symbol_name"].MakeString());
    remembered.clear();
}

void SaveProfileChoice(QuorWidgetBase* gauge, int profileId)
{
    const wxString text = wxString::Format("%i", profileId);
    // Set before the save, so the record holds the new choice even when there is no group manager
    // or storing fails.
    gauge->m_gaugeProperties.m_descName = text;
    if (!gauge->m_groupManager)
        return;
    try
    {
        gauge->m_groupManager->SaveDesc(gauge->m_gaugeProperties.m_id, text);
    }
    catch (const QuorExceptionBase& error)
    {
        const wxString message = "The profile choice of the gauge was not stored: " + error.toString();
        Logger::log(LOG_ERROR, message);
        UserLog::uLog(UL_ERROR, message);
    }
}

MultiSymbolGaugeDesc* ProfileChoice::profile(MultiSymbolGaugeDescMgr* store) const
{
    return store ? store->GetProfile(id) : nullptr;
}

void ProfileChoice::registerSymbols(MultiSymbolGaugeDescMgr* store, RTDataMgrBase* manager,
                                    DoubleHash& remembered)
{
    // Repeated calls must stop here, or symbols would be registered again and the remembered
    // values reset to 0.0.
    if (registered)
        return;
    RegisterProfileSymbols(profile(store), manager, remembered);
    registered = true;
}

void ProfileChoice::unregisterSymbols(MultiSymbolGaugeDescMgr* store, RTDataMgrBase* manager,
                                      DoubleHash& remembered)
{
    if (!registered)
        return;
    // The profile is looked up through the current id, so id must still name the profile that was
    // registered.
    UnregisterProfileSymbols(profile(store), manager, remembered);
    registered = false;
}

void ProfileChoice::appendMenu(wxMenu* menu, MultiSymbolGaugeDescMgr* store, std::vector<int>& itemIds,
                               const std::function<void(int)>& bind)
{
    auto* sub = new wxMenu;
    FillProfileMenu(sub, store, id, itemIds, menuIds);
    // Binds just the ids added since this gauge's last menu: after 3 bound items and growth to 5,
    // indexes 3 and 4. Ids added through another gauge sharing the list are caught up here too.
    for (size_t i = m_boundItems; i < itemIds.size(); ++i)
        bind(itemIds[i]);
    m_boundItems = std::max(m_boundItems, itemIds.size());
    AppendEditorItems(sub);
    menu->AppendSubMenu(sub, "Profiles...");
}

bool ProfileChoice::chosenBy(int itemId, int& profileId) const
{
    // The map is rebuilt with each menu, so it knows the items of the latest one; the two editor
    // items are not in it.
    const auto it = menuIds.find(itemId);
    if (it == menuIds.end())
        return false;
    profileId = it->second;
    return true;
}

void ProfileChoice::choose(int profileId, QuorWidgetBase* gauge, MultiSymbolGaugeDescMgr* store,
                           RTDataMgrBase* manager, DoubleHash& remembered)
{
    // Must come before the id changes, otherwise the new profile's symbols would be released and
    // the old ones stay registered.
    unregisterSymbols(store, manager, remembered);
    id = profileId;
    if (manager)
        manager->requireChanged();
    SaveProfileChoice(gauge, id);
}

} // namespace multigauge
