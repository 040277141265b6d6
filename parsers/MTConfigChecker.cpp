/*
 * Validates a loaded description in place: it deletes table editors whose required symbols are
 * missing, drops menu items whose target is not found, and gathers the findings as text that is
 * written out once at the end. check() runs these steps between openLogFile() and closeLogFile(),
 * since doLog() ignores text while the log is closed. Tables go before menus, so an item naming
 * only a table just deleted is dropped in the same run.
 */
#include "parsers/MTConfigChecker.h"

#include "common/AtomicFile.h"
#include "common/DirHelper.h"
#include "common/Logger.h"
#include "parsers/MTConfigData.h"

#include <wx/filename.h>

MTConfigChecker::MTConfigChecker(MTConfigData* data)
    : MTConfigChecker(data, DirHelper::GetPath(DH_LOGS, true))
{
}

MTConfigChecker::MTConfigChecker(MTConfigData* data, const wxString& logFolder) : m_data(data)
{
    // The ini version is read once, here, so it has to be set before the checker is built. An
    // empty folder gets no separator, which leaves a relative file name.
    wxString folder = logFolder;
    if (!folder.empty() && !wxFileName::IsPathSeparator(folder.Last()))
        folder += wxFileName::GetPathSeparator();
    m_logFileName = folder + "configVerify-" + data->m_iniVersion + ".log";
    Logger::log(LOG_MESSAGE, "MTConfigChecker::MTConfigChecker() - m_logFileName: " + m_logFileName);
}

void MTConfigChecker::check()
{
    openLogFile();
    checkTableEditors();
    checkUserMenuList();
    closeLogFile();
}

void MTConfigChecker::openLogFile()
{
    m_entries.Clear();
    m_open = true;
}

void MTConfigChecker::doLog(const wxString& text)
{
    if (m_open)
        m_entries.Add(text);
}

bool MTConfigChecker::closeLogFile()
{
    if (!m_open)
        return false;
    // Closed before the write, so a second call returns false without writing again. The entries
    // stay until the next openLogFile().
    m_open = false;
    std::string bytes;
    for (const wxString& entry : m_entries)
    {
        bytes += entry.utf8_string();
        bytes += "\n";
    }
    wxString error;
    if (!AtomicFile::write(m_logFileName, bytes, &error))
    {
        Logger::log(LOG_ERROR, "MTConfigChecker::closeLogFile() " + error);
        return false;
    }
    return true;
}

// Only a missing x, y or z ST symbol makes the result false; an empty name counts as missing. RT
// symbols just add warnings, and an empty zRTSymbol is accepted without one. With yRTSymbol alone
// unknown, one warning line is logged and the table is kept.
bool MTConfigChecker::checkTableEditor(const QuorTableDesc* desc)
{
    const SymbolTable& symbols = m_data->m_symbolMgr.m_allSymbols;
    auto known = [&](const wxString& name) { return !name.empty() && symbols.find(name) != symbols.end(); };
    wxString text = "TableEditor - " + desc->name + "\n";
    bool segments = false, sound = true;
    const std::pair<const char*, const wxString*> errors[] = {
        {"xSTSymbol", &desc->xSTSymbol}, {"ySTSymbol", &desc->ySTSymbol}, {"zSTSymbol", &desc->zSTSymbol}};
    for (const auto& e : errors)
        if (!known(*e.second))
        {
            text += wxString("\terror - ") + e.first + ": " + *e.second + " not found!\n";
            segments = true;
            sound = false;
        }
    const std::pair<const char*, const wxString*> warnings[] = {{"xRTSymbol", &desc->xRTSymbol},
                                                                {"yRTSymbol", &desc->yRTSymbol}};
    for (const auto& w : warnings)
        if (!known(*w.second))
        {
            text += wxString("\twarning - ") + w.first + ": " + *w.second + " not found!\n";
            segments = true;
        }
    if (!desc->zRTSymbol.empty() && !known(desc->zRTSymbol))
    {
        text += "\twarning - zRTSymbol: " + desc->zRTSymbol + " not found!\n";
        segments = true;
    }
    if (segments)
        doLog(text);
    return sound;
}

void MTConfigChecker::checkTableEditors()
{
    // Names are collected first because erasing from m_tableEditors inside the loop would disturb
    // its iteration.
    wxArrayString broken;
    for (const auto& entry : m_data->m_tableEditors)
        if (!checkTableEditor(entry.second))
        {
            Logger::log(LOG_MESSAGE,
                        "MTConfigChecker::checkTableEditors() in line:0 Wrong table: " + entry.first);
            broken.Add(entry.first);
        }
    for (const wxString& name : broken)
    {
        Logger::log(LOG_MESSAGE, "MTConfigChecker::checkTableEditors() - earse table ");
        // Fetched before the erase, which drops the entry but not the object it points to.
        QuorTableDesc* desc = m_data->m_tableEditors[name];
        m_data->m_tableEditors.erase(name);
        // The editor registry must not keep pointing at the deleted definition.
        auto reg = m_data->m_userConfigGaugeDescs.find(name);
        if (reg != m_data->m_userConfigGaugeDescs.end() && reg->second.m_object == desc)
            m_data->m_userConfigGaugeDescs.erase(reg);
        delete desc;
    }
}

void MTConfigChecker::checkUserMenuList()
{
    for (size_t i = 0; i < m_data->m_userMenus->GetCount(); ++i)
        checkUserMenu(&(*m_data->m_userMenus)[i]);
}

void MTConfigChecker::checkUserMenu(UserMenu* menu)
{
    // Kept items are copied in order and then replace the menu's list; a menu that loses all its
    // items stays, empty. The title is logged once, so two bad items give three log lines.
    UserMenuItemArray kept;
    bool reported = false;
    for (const UserMenuItem& item : menu->m_items)
    {
        if (checkUserMenuItem(&item))
        {
            kept.push_back(item);
            continue;
        }
        if (!reported)
        {
            doLog("Check UserMenu - " + menu->m_title);
            reported = true;
        }
        doLog("\t" + item.m_label + "\tDialog not found! - " + item.m_dialog);
    }
    menu->m_items = kept;
}

// The separator names no definition, so it passes ahead of the lookups. A further kind of
// definition that menus may open needs a lookup here, or checkUserMenu() removes its items.
bool MTConfigChecker::checkUserMenuItem(const UserMenuItem* item)
{
    const wxString& name = item->m_dialog;
    return name == "std_separator" || findTableEditor(name) || findUserDialog(name) ||
           findCurveEditor(name) || findSuperCurveEditor(name) || findTableMapper(name);
}

bool MTConfigChecker::findTableEditor(const wxString& name) const
{
    return m_data->m_tableEditors.find(name) != m_data->m_tableEditors.end();
}

bool MTConfigChecker::findUserDialog(const wxString& name) const
{
    return m_data->m_userDialogs->find(name) != nullptr;
}

bool MTConfigChecker::findCurveEditor(const wxString& name) const
{
    return m_data->m_curveEditors.find(name) != m_data->m_curveEditors.end();
}

bool MTConfigChecker::findSuperCurveEditor(const wxString& name) const
{
    return m_data->m_superCurves.find(name) != m_data->m_superCurves.end();
}

bool MTConfigChecker::findTableMapper(const wxString& name) const
{
    return m_data->m_tableMappers.find(name) != m_data->m_tableMappers.end();
}
