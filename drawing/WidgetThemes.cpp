/*
 * Reads colour themes from XML into tables, finds them by name and offers them in menus. A reading
 * builds its tables aside and puts them into the shared list after the whole document has been
 * accepted, so a failed one leaves the earlier themes in force. Widgets hold bare pointers to
 * tables, which is why replaced tables stay owned until ReleaseReplacedThemes is called. ThemeAble
 * looks for the wanted name, then the default name, then takes the built-in table, which needs no
 * file. The shared list and default name have no lock, so readings and lookups belong on one
 * thread.
 */
#include "drawing/WidgetThemes.h"

#include <algorithm>

#include "common/DirHelper.h"
#include "common/Logger.h"
#include "drawing/DrawHelper.h"

#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/mstream.h>
#include <wx/window.h>
#include <wx/xml/xml.h>

#include <locale>
#include <memory>
#include <sstream>
#include <vector>

const wxString ThemesHelper::m_widgetThemeFile = "WidgetThemes.xml";
wxString ThemesHelper::m_defaultThemeName = "Gold";
// Plain pointers to the tables of the last accepted reading; widgetThemesOwned() is what owns
// them.
WidgetThemeTableArray ThemesHelper::m_widgetThemes;

namespace {

// Tables replaced by a later reading stay alive: widgets keep pointers to them for the process' life.
std::vector<std::unique_ptr<WidgetThemeTable>>& widgetThemesOwned()
{
    // Current and replaced tables lie here side by side; being listed in m_widgetThemes is what
    // tells them apart.
    static std::vector<std::unique_ptr<WidgetThemeTable>> owned;
    return owned;
}

// The classic locale makes "0.1" a tenth even where the user's decimal sign is a comma. Text after
// the number is ignored, so "0.25 wide" gives 0.25, and text that does not start with a number
// gives 0.
double widgetThemesLeadingDouble(const wxString& text)
{
    std::istringstream in(text.ToStdString());
    in.imbue(std::locale::classic());
    double v = 0.0;
    if (!(in >> v))
        return 0.0;
    return v;
}

// The fallback stands in for an absent attribute only. One that is present but not a number, such
// as "yes" or an empty text, gives false even when the fallback is "1"; any non-zero number gives
// true.
bool widgetThemesFlag(const wxXmlNode* node, const char* name, const char* fallback)
{
    std::istringstream in(node->GetAttribute(name, fallback).ToStdString());
    in.imbue(std::locale::classic());
    long v = 0;
    if (!(in >> v))
        return false;
    return v != 0;
}

wxColour widgetThemesColour(const wxXmlNode* node, const char* name)
{
    return DrawHelper::ParseExtColorStr(node->GetAttribute(name, wxString()));
}

// Elements with other names are skipped, and fields whose element is absent keep the table's
// initial values. An element that is present sets all of its fields, so a second FaceColors in one
// theme replaces the first completely, including the attributes it leaves out.
void widgetThemesReadTheme(const wxXmlNode* themeNode, WidgetThemeTable& t)
{
    t.name = themeNode->GetAttribute("name", wxString());
    for (const wxXmlNode* n = themeNode->GetChildren(); n; n = n->GetNext())
    {
        if (n->GetType() != wxXML_ELEMENT_NODE)
            continue;
        const wxString& kind = n->GetName();
        if (kind == "FaceColors")
        {
            t.background = widgetThemesColour(n, "background");
            t.pointer = widgetThemesColour(n, "pointer");
            t.scaleDivisions = widgetThemesColour(n, "div");
            t.innerButton = widgetThemesColour(n, "innerbutton");
            t.border = widgetThemesColour(n, "border");
            t.borderStart = widgetThemesColour(n, "border_b");
            t.borderEnd = widgetThemesColour(n, "border_e");
        }
        else if (kind == "TextColors")
        {
            t.titleText = widgetThemesColour(n, "title");
            t.divisionText = widgetThemesColour(n, "div");
            t.valueText = widgetThemesColour(n, "value");
            t.suffixText = widgetThemesColour(n, "suffix");
        }
        else if (kind == "ExpressionGrid")
        {
            t.link = widgetThemesColour(n, "link");
            t.variableBackground = widgetThemesColour(n, "variableBackground");
            t.inactiveBackground = widgetThemesColour(n, "inactiveBackground");
            t.inactive = widgetThemesColour(n, "inactive");
        }
        else if (kind == "ScaleRatios")
            t.borderWidthRatio = widgetThemesLeadingDouble(n->GetAttribute("borderwith", "0.1"));
        else if (kind == "QuorGaugeDigital")
            t.bmpBorder = widgetThemesFlag(n, "bmpborder", "1");
        else if (kind == "Showns")
        {
            t.pointerAA = widgetThemesFlag(n, "pointerAA", "0");
            t.border3d = widgetThemesFlag(n, "border3d", "1");
            t.innerButton3d = widgetThemesFlag(n, "innerbutton3d", "1");
            t.coverGlass = widgetThemesFlag(n, "coverglass", "1");
        }
        else if (kind == "ColorDefine")
        {
            const wxString colourName = n->GetAttribute("name", wxString());
            const wxColour value = widgetThemesColour(n, "value");
            // An entry is dropped only when it has neither a name nor a valid colour. A named
            // entry with an invalid colour is still listed, and a repeated name keeps the last
            // value.
            if (!colourName.empty() || value.IsOk())
                t.definedColors[colourName] = value;
        }
    }
}

} // namespace

// The mean of background and pointer, channel by channel and rounded down, always opaque. In the
// built-in theme (36, 32, 24) and (255, 80, 0) give (145, 56, 12). An invalid colour counts as
// black, which halves the other one.
wxColour WidgetThemeTable::getMinMaxPointerColor() const
{
    const auto channel = [](const wxColour& c, int i) -> int {
        if (!c.IsOk())
            return 0;
        return i == 0 ? c.Red() : i == 1 ? c.Green() : c.Blue();
    };
    return wxColour((channel(background, 0) + channel(pointer, 0)) >> 1,
                    (channel(background, 1) + channel(pointer, 1)) >> 1,
                    (channel(background, 2) + channel(pointer, 2)) >> 1, 255);
}

WidgetThemeTable* ThemesHelper::GetBuiltInTheme()
{
    // Built on the first call and never deleted, so pointers to it hold until the process ends.
    // All callers share this one writable table, and a change made through one pointer shows
    // everywhere.
    static WidgetThemeTable* gold = [] {
        auto* t = new WidgetThemeTable;
        t->name = "Gold";
        t->background = wxColour(36, 32, 24);
        t->border = wxColour(212, 175, 55);
        t->borderStart = wxColour(255, 223, 128);
        t->borderEnd = wxColour(128, 96, 16);
        t->pointer = wxColour(255, 80, 0);
        t->scaleDivisions = wxColour(255, 215, 0);
        t->innerButton = wxColour(212, 175, 55);
        t->titleText = wxColour(255, 215, 0);
        t->divisionText = wxColour(255, 235, 160);
        t->valueText = wxColour(255, 255, 255);
        t->suffixText = wxColour(255, 235, 160);
        t->link = wxColour(0, 0, 255);
        t->variableBackground = wxColour(255, 250, 220);
        t->inactiveBackground = wxColour(220, 220, 220);
        t->inactive = wxColour(128, 128, 128);
        return t;
    }();
    return gold;
}

bool ThemesHelper::parseWidgetThemeFile()
{
    wxString error;
    // The error text can be dropped here because the other overload has already logged it.
    return parseWidgetThemeFile(error);
}

bool ThemesHelper::parseWidgetThemeFile(wxString& error)
{
    const wxString path = DirHelper::GetPath(DH_CONFIG, true) + m_widgetThemeFile;
    std::string raw;
    bool readable = false;
    {
        // Silences the library's own message about a file that cannot be opened. The block must
        // close before ParseData runs: with logging still off, the XML reader's messages could not
        // be collected there.
        wxLogNull quiet;
        wxFFile file;
        if (wxFileName::FileExists(path) && file.Open(path, "rb"))
        {
            const wxFileOffset length = file.Length();
            // A failed length query gives a negative value, which would become a huge size in the
            // resize below.
            if (length >= 0)
            {
                raw.resize(static_cast<size_t>(length));
                // An empty file counts as readable and is turned down later by ParseData as not an
                // XML document. A short read counts as a failure, so half a file is never parsed.
                readable = raw.empty() || file.Read(&raw[0], raw.size()) == raw.size();
            }
        }
    }
    if (!readable)
    {
        error = path + ": cannot be read";
        Logger::log(LOG_ERROR, "ThemesHelper::parseWidgetThemeFile() " + error);
        return false;
    }
    const bool ok = ParseData(raw.data(), raw.size(), path, error);
    if (!ok)
        Logger::log(LOG_ERROR, "ThemesHelper::parseWidgetThemeFile() " + error);
    return ok;
}

bool ThemesHelper::ParseData(const char* data, size_t size, const wxString& source, wxString& error)
{
    wxXmlDocument doc;
    {
        // The XML reader reports its line through the log; catch it instead of showing a message box.
        wxLogBuffer* buffer = new wxLogBuffer;
        // Until the previous target is restored there must be no early return, or the program's
        // log would go on writing to this local buffer. The buffer is deleted after the restore
        // for the same reason, and its text is copied out before.
        wxLog* previous = wxLog::SetActiveTarget(buffer);
        wxMemoryInputStream in(data, size);
        const bool loaded = size > 0 && doc.Load(in, "UTF-8");
        wxString messages = buffer->GetBuffer();
        wxLog::SetActiveTarget(previous);
        delete buffer;
        if (!loaded || !doc.IsOk())
        {
            messages.Trim().Trim(false);
            error = source + ": " + (messages.empty() ? wxString("not an XML document") : messages);
            return false;
        }
    }
    const wxXmlNode* root = doc.GetRoot();
    if (!root || root->GetName() != "WidgetThemes")
    {
        error = wxString::Format("%s: line %d: the root element is not WidgetThemes", source,
                                 root ? root->GetLineNumber() : 0);
        return false;
    }
    // Owns the new tables until the document is accepted; an early return frees them and leaves
    // m_widgetThemes as it was.
    std::vector<std::unique_ptr<WidgetThemeTable>> read;
    for (const wxXmlNode* n = root->GetChildren(); n; n = n->GetNext())
    {
        if (n->GetType() != wxXML_ELEMENT_NODE || n->GetName() != "Theme")
            continue;
        // Tested before adding, so exactly m_maxThemes themes pass and one more rejects the whole
        // document instead of cutting the list short.
        if (read.size() >= m_maxThemes)
        {
            error = wxString::Format("%s: line %d: more than %d themes", source, n->GetLineNumber(),
                                     static_cast<int>(m_maxThemes));
            return false;
        }
        read.push_back(std::make_unique<WidgetThemeTable>());
        widgetThemesReadTheme(n, *read.back());
    }
    // Nothing below rejects the document any more, so the default name and the list change
    // together. A document without any Theme is accepted too and empties the list; searches then
    // end at the built-in table.
    m_defaultThemeName = root->GetAttribute("default", "Gold");
    m_widgetThemes.Clear();
    for (auto& t : read)
    {
        m_widgetThemes.Add(t.get());
        // Moving the unique_ptr does not move the table, so the pointer just added to the list
        // stays valid.
        widgetThemesOwned().push_back(std::move(t));
    }
    return true;
}

// Deletes the owned tables that the current list no longer contains. Widgets must have switched to
// a current table before this call, since a pointer to a replaced one dangles afterwards.
void ThemesHelper::ReleaseReplacedThemes()
{
    auto& owned = widgetThemesOwned();
    owned.erase(std::remove_if(owned.begin(), owned.end(),
                               [](const std::unique_ptr<WidgetThemeTable>& table) {
                                   return m_widgetThemes.Index(table.get()) == wxNOT_FOUND;
                               }),
                owned.end());
}

void ThemesHelper::GetThemeNameList(wxArrayString& names)
{
    // Names are added to what the array already holds. Unnamed themes are included, so positions
    // here can differ from those in the theme menu.
    for (size_t i = 0; i < m_widgetThemes.GetCount() && i < m_maxThemes; ++i)
        names.Add(m_widgetThemes[i]->name);
}

// The caller gets a new menu to own, an empty one when there is no theme list. Handler, method and
// records are optional.
wxMenu* ThemesHelper::CreateThemeMenu(const WidgetThemeTableArray* themes, wxEvtHandler* handler,
                                      void (wxObject::*method)(wxEvent&), const wxString& selected,
                                      const wxString& group, ThemeGroupPairHash* records)
{
    auto* menu = new wxMenu;
    if (!themes)
        return menu;
    // This word in place of a theme name asks for independent check items instead of a radio
    // group; no item is then ticked unless a theme bears that very name.
    const bool checkItems = selected == "USE_CHECK_ITEM";
    for (size_t i = 0; i < themes->GetCount() && i < m_maxThemes; ++i)
    {
        const wxString& name = (*themes)[i]->name;
        // The window library refuses a menu item without a label; an unnamed theme is not offered.
        if (name.empty())
            continue;
        // A fresh id per item keeps the items of several menus apart on one handler; the records
        // lead from the id in the event back to the theme and its group.
        const int id = wxWindow::NewControlId();
        wxMenuItem* item = checkItems ? menu->AppendCheckItem(id, name, wxString())
                                      : menu->AppendRadioItem(id, name, wxString());
        const bool isSelected = name == selected;
        if (isSelected)
            item->Check(true);
        // Connect gets no separate receiver, so the method is called on the handler itself, which
        // must be an object of the class the method belongs to.
        if (handler && method)
            handler->Connect(id, wxEVT_MENU, reinterpret_cast<wxObjectEventFunction>(method));
        if (records)
            (*records)[id] = ThemeGroupPair{name, group, isSelected};
    }
    return menu;
}

// Stops at the first theme of that name, so a later theme with the same name is not consulted. An
// unknown name leaves the array unchanged.
void ThemesHelper::GetDefinedColornames(const WidgetThemeTableArray* themes, wxString themeName,
                                        wxArrayString& names)
{
    if (!themes)
        return;
    for (size_t i = 0; i < themes->GetCount() && i < m_maxThemes; ++i)
    {
        if ((*themes)[i]->name != themeName)
            continue;
        for (const auto& entry : (*themes)[i]->definedColors)
            names.Add(entry.first);
        return;
    }
}

void ThemeAbleBase::SetAndSaveNewTheme(const wxString& name)
{
    // The theme is switched before it is saved, so SaveNewTheme runs with the new one already set.
    SetNewTheme(name);
    SaveNewTheme(name);
}

// Never returns null, but the table may bear another name than the one asked for.
WidgetThemeTable* ThemeAble::SearchTheme(const wxString& name)
{
    if (m_themes)
    {
        // The whole list is searched for the wanted name before the default gets its turn, so a
        // default theme that stands earlier in the list does not win over an exact match.
        for (const wxString& wanted : {name, ThemesHelper::m_defaultThemeName})
            for (size_t i = 0; i < m_themes->GetCount() && i < ThemesHelper::m_maxThemes; ++i)
                if ((*m_themes)[i]->name == wanted)
                    return (*m_themes)[i];
    }
    return ThemesHelper::GetBuiltInTheme();
}

void ThemeAble::SetNewTheme(const wxString& name)
{
    if (m_themeMenu)
    {
        // The menu is searched by label. A name it does not offer leaves the tick where it was,
        // while the theme below still changes to whatever SearchTheme falls back to. Check sends
        // no menu event, so this does not call itself again through the handler.
        const int id = m_themeMenu->FindItem(name);
        if (id != wxNOT_FOUND)
            m_themeMenu->Check(id, true);
    }
    SetNewTheme(SearchTheme(name));
}

wxString ThemeAble::GetThemeName()
{
    // With a list and a table at hand the answer is the name of the table in use, which after a
    // fallback differs from the name requested; otherwise the stored name is given.
    if (m_themes && m_theme)
        return m_theme->name;
    return m_themeName;
}
