/*
 * Implements the common part of a dashboard gauge: a panel tied to one symbol and one descriptor
 * that shows incoming values, offers a context menu and can be selected and dragged in edit mode.
 * CreateWidget has to succeed first, as it creates the window and binds the handlers. The
 * registration with the viewer manager follows the symbol name lazily, through m_registeredSymbol
 * and m_symbolChanged. The menu builders fill maps from menu id to choice, which the select
 * handlers read back. Edit actions travel through the group manager as commands, and
 * ProcessWidgetCommand carries them out in the receiving gauges.
 */
#include "widgets/QuorWidgetBase.h"

#include "common/DirHelper.h"
#include "common/Geometry.h"
#include "common/Logger.h"
#include "common/QuorContext.h"
#include "common/QuorMessage.h"
#include "config/ConfigBase.h"
#include "config/ConfigHelper2.h"
#include "config/QDPreferences.h"
#include "config/UserLog.h"
#include "data/symbols/Symbol.h"
#include "parsers/MTConfigData.h"
#include "widgets/GaugeType.h"
#include "widgets/PredefinedSymbolHelper.h"
#include "widgets/SizePosDialog.h"
#include "widgets/WidgetCommandKeys.h"
#include "widgets/WindowHelper.h"
#include "widgets/WindowTipper.h"

#include <wx/dcclient.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/menu.h>

wxIMPLEMENT_ABSTRACT_CLASS(QuorWidgetBase, wxPanel);

// One id serves all gauges, because each gauge binds it on its own window.
int QuorWidgetBase::GAUGE_QUIT_ID_AS = wxNewId();
int QuorWidgetBase::GAUGE_SETLAY_ID = wxNewId();

namespace {
// Means that no drag is running. OnMouseMove tests for it, and EndDrag and a lost capture put it
// back.
const wxPoint NoGrab(-1, -1);

void showCatalogueMessage(const wxString& name, StringHash* values)
{
    UserLog::vLog(QuorMessageHashHelper::GetQuorMsg(name, values), 1, 1);
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Duplicate entries

DuplicateMenuItemDesc::DuplicateMenuItemDesc(int id, int stepX, int stepY, const wxString& imageFile,
                                             const wxString& label)
    : m_id(id), m_stepX(stepX), m_stepY(stepY), m_imagePath(DirHelper::GetPath(DH_ICONS, true) + imageFile),
      m_label(label)
{
}

// The item is returned without being appended, which is left to the caller. The icon is optional:
// with no file, no PNG handler or a failed load the entry shows its label alone.
wxMenuItem* DuplicateMenuItemDesc::Init(wxMenu* menu)
{
    auto* item = new wxMenuItem(menu, m_id, m_label, wxEmptyString, wxITEM_NORMAL);
    wxImage image;
    if (wxFileName::FileExists(m_imagePath) && wxImage::FindHandler(wxBITMAP_TYPE_PNG) &&
        image.LoadFile(m_imagePath, wxBITMAP_TYPE_PNG))
        item->SetBitmap(wxBitmap(image));
    return item;
}

wxPoint DuplicateMenuItemDesc::RePos(const wxPoint& pos, const wxSize& size) const
{
    // Steps count in whole sizes. For a window at (100, 50) of 200 by 80, the steps (-1, 1) give
    // (-100, 130), the place touching its lower left corner.
    return wxPoint(pos.x + m_stepX * size.GetWidth(), pos.y + m_stepY * size.GetHeight());
}

// ---------------------------------------------------------------------------------------------------
// Construction

QuorWidgetBase::QuorWidgetBase() = default;

QuorWidgetBase::QuorWidgetBase(wxWindow* parent, int id, GaugeGroupManagerIF* groups, GaugeDescManager* descs,
                               GaugeProperties& record)
{
    CreateWidget(parent, id, groups, descs, record);
}

QuorWidgetBase::~QuorWidgetBase()
{
    // wxWidgets asserts when a window is destroyed while it holds the mouse capture.
    if (HasCapture())
        ReleaseMouse();
    // Keeps the manager from calling a gauge that no longer exists.
    if (m_mgr)
        m_mgr->UnRegisterViewer(this);
    // The renderer set in CreateWidget belongs to m_selectRenderer, which is destroyed after this
    // body, so the pointer to it is withdrawn first.
    SetRenderer(nullptr);
}

// Does the real construction, so a derived class can use the default constructor and call this
// when it is ready. On false there is no window, and the theme, the tip window and the event
// handlers have not been set up.
bool QuorWidgetBase::CreateWidget(wxWindow* parent, int id, GaugeGroupManagerIF* groups,
                                  GaugeDescManager* descs, GaugeProperties& record)
{
    SetSelected(false);
    m_descMenuFlag = false;
    m_symbolMenuFlag = true;
    m_themesMenuFlag = true;
    m_extraLayer = nullptr;
    m_grabOffset = NoGrab;
    m_noDesc = false;
    m_descMgr = descs;

    // Detaches the current renderer before the assignment below frees it.
    SetRenderer(nullptr);
    m_selectRenderer = std::make_unique<SelectableWidgetRendererAgg>();
    SetRenderer(m_selectRenderer.get());
    initGroupMember(parent, record, groups, id);

    SetShape(false);
    m_aspectRatio = -1;
    SetEditorHook(nullptr);
    // Points into the manager's own list and is not owned. It is null without a manager, which is
    // why the loops over it test the pointer.
    m_gaugeDescs = descs ? &descs->m_gaugeDescs : nullptr;

    const long style = record.GetLongProperty("windowStyle", 0);
    // wxWANTS_CHARS lets keys such as the arrows and Tab reach OnChar instead of being used for
    // moving between controls.
    if (!Create(parent, id, wxPoint(record.m_x, record.m_y), wxSize(record.m_width, record.m_height),
                style | wxWANTS_CHARS))
        return false;
    // wxWidgets creates child windows visible; the gauge stays hidden until someone shows it.
    Hide();

    m_parent = parent;
    if (m_mgr)
        m_mgr->requireChanged();
    m_graphQuality =
        static_cast<unsigned char>(QDPreferences::GetValueLong("/gauges/graph_qual", wxVariant(0L)));
    InitTheme(record);
    m_registeredSymbol.clear();
    // Nothing is registered yet, and the set flag makes the next require do it.
    m_symbolChanged = true;
    m_typeName = GaugeType::toString(record.m_type);
    m_tip = new WindowTipper(this, wxID_ANY, GetScreenPosition());
    m_valueValid = false;
    BackgroundImageChildrenInit(this);
    // Bound last, so a size event sent during Create does not reach OnSizeBase before the gauge is
    // set up.
    BindHandlers();
    return true;
}

void QuorWidgetBase::BindHandlers()
{
    Bind(wxEVT_MENU, &QuorWidgetBase::OnQuit, this, GAUGE_QUIT_ID_AS);
    Bind(wxEVT_MENU, &QuorWidgetBase::OnSetLayout, this, GAUGE_SETLAY_ID);
    Bind(wxEVT_LEFT_DCLICK, &QuorWidgetBase::OnDoubleClick, this);
    Bind(wxEVT_LEFT_DOWN, &QuorWidgetBase::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &QuorWidgetBase::OnLeftUp, this);
    Bind(wxEVT_MOTION, &QuorWidgetBase::OnMouseMove, this);
    Bind(wxEVT_RIGHT_DOWN, &QuorWidgetBase::OnMouseRightClick, this);
    Bind(wxEVT_KEY_DOWN, &QuorWidgetBase::OnChar, this);
    Bind(wxEVT_SIZE, &QuorWidgetBase::OnSizeBase, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &QuorWidgetBase::OnCaptureLost, this);
}

void QuorWidgetBase::InitTheme(GaugeProperties& record)
{
    // The theme list is fetched only when there is none or an empty one, and a theme that is
    // already set is kept, so calling this again does not undo a choice.
    if ((!m_themes || m_themes->IsEmpty()) && m_descMgr)
        m_themes = m_descMgr->GetWidgetThemes();
    if (!m_theme)
        m_theme = SearchTheme(record.m_themeName);
}

void QuorWidgetBase::SetEditorHook(std::unique_ptr<QuorWidgetBaseEditorBase> hook)
{
    m_editor = std::move(hook);
}

bool QuorWidgetBase::IsEditMode() const
{
    // A gauge without a group manager is never in edit mode: it takes values and cannot be
    // dragged.
    return m_groupManager && m_groupManager->IsEditMode();
}

// ---------------------------------------------------------------------------------------------------
// Realtime viewer

void QuorWidgetBase::require()
{
    // Moves the registration to the current symbol, and only after a change, so repeated passes do
    // not register the same name twice. The old name is released first, by the name that was
    // really registered.
    if (!m_symbolChanged)
        return;
    if (m_mgr)
    {
        if (!m_registeredSymbol.empty())
            m_mgr->unregisterSymbol(m_registeredSymbol);
        m_mgr->registerSymbol(m_gaugeProperties.m_symbolName);
    }
    // Recorded even without a manager, which also clears the flag; a later pass then does nothing
    // until the symbol changes again.
    m_registeredSymbol = m_gaugeProperties.m_symbolName;
    m_symbolChanged = false;
}

void QuorWidgetBase::unregisterSymbols()
{
    // The registration held is the one to release: after a symbol change that no pass has moved yet the
    // current name is not registered by this gauge, and releasing it would take another gauge's count.
    if (m_mgr && !m_registeredSymbol.empty())
        m_mgr->unregisterSymbol(m_registeredSymbol);
    m_registeredSymbol.clear();
    // Lets the next require register the symbol again.
    m_symbolChanged = true;
}

void QuorWidgetBase::refresh(DoubleHash* values)
{
    // Values are ignored while the layout is edited, so the gauge keeps what it last showed.
    if (IsEditMode() || !values)
        return;
    const auto it = values->find(m_gaugeProperties.m_symbolName);
    if (it == values->end())
        return;
    const double value = it->second;
    const bool wasValid = m_valueValid;
    // Anything at or below -1000000 counts as no data: -999999 is valid, -1000000 is not. The flag
    // is set before SetValue so that drawing code called from there already sees it.
    m_valueValid = value > -1e6;
    SetValue(value);
    // A gauge redraws on a changed value text; coming back live with the value it froze at is a change
    // of look all the same.
    if (wasValid != m_valueValid)
        Refresh(false);
}

void QuorWidgetBase::dataStopped()
{
    // Acts once per stop: the flag is cleared below and stays so until a valid value arrives.
    if (!m_valueValid || IsEditMode())
        return;
    m_valueValid = false;
    // Passes the same number again, now with the flag cleared, so that the gauge can show its last
    // value as stale. The Refresh covers gauges that repaint only on a changed value.
    SetValue(m_value);
    Refresh(false);
}

void QuorWidgetBase::OnUpdateValue(UpdateViewerEvent& event)
{
    double value = 0;
    const wxVariantHash values = event.GetValues();
    const auto it = values.find("data");
    if (it != values.end() && !it->second.IsNull())
        it->second.Convert(&value);
    m_valueValid = value > -1e6;
    SetValue(value);
}

void QuorWidgetBase::SetValueIdx(int idx)
{
    Logger::logf(LOG_MESSAGE, "QuorWidgetBase::SetValueIdx recived index: %i", idx);
    // The lists are those of the last symbol menu; an index from elsewhere is not used.
    if (idx < 0 || static_cast<size_t>(idx) >= m_symbolPositions.GetCount() ||
        static_cast<size_t>(idx) >= m_symbolList.GetCount())
        return;
    m_defGaugeId = m_symbolPositions[idx];
    Logger::logf(LOG_MESSAGE, "QuorWidgetBase m_defGaugeId: %i", m_defGaugeId);
    SetGaugeBySymbolName(m_symbolList[idx].m_symbolName);
    if (m_mgr)
        m_mgr->requireChanged();
    UpdateSize();
    Refresh();
}

void QuorWidgetBase::b_UnRegisterViewer()
{
    if (m_mgr)
        m_mgr->UnRegisterViewer(this);
    // Called even without a manager, so a derived class's own clean-up does not depend on one.
    onUnRegisterviewer();
}

// ---------------------------------------------------------------------------------------------------
// Symbol and descriptor binding

Symbol* QuorWidgetBase::FindCurrSymbol(bool report)
{
    // Returns null when the manager, its configuration or the symbol is absent. A message appears
    // only if the caller asked for it, a description has been read and the gauge is not an
    // expression grid.
    MTConfigData* config = m_descMgr ? m_descMgr->getMTConfigData() : nullptr;
    Symbol* symbol = config ? config->getSymbol(m_gaugeProperties.m_symbolName) : nullptr;
    // Before any description is read (a toolbar flag is built with the main window) no symbol is known
    // yet: that is no unknown symbol of the firmware.
    const bool described = config && !config->getSymbolTable().empty();
    if (!symbol && report && described && m_gaugeProperties.m_type != GaugeType::ExpressionGrid)
    {
        StringHash values;
        values["symbol"] = m_gaugeProperties.m_symbolName;
        showCatalogueMessage("symbol_not_found_1", &values);
    }
    return symbol;
}

Symbol* QuorWidgetBase::GetCurrSymbol()
{
    return FindCurrSymbol(true);
}

bool QuorWidgetBase::isPredefinedSymbol()
{
    // The helper is looked up on each call; as long as none is registered, no symbol counts as
    // predefined.
    auto* helper = QuorContextHelper::getObjectAs<IPredefinedSymbolHelper>("IPredefinedSymbolHelper");
    return helper && helper->isPredefinedSymbol(m_gaugeProperties.m_symbolName);
}

void QuorWidgetBase::SetGaugeBySymbolName(wxString name)
{
    // The name is stored before the lookup, because GetCurrSymbol works on the stored name. An
    // unknown symbol therefore stays bound and merely gets the first descriptor.
    m_gaugeProperties.m_symbolName = name;
    if (!GetCurrSymbol())
    {
        if (m_gaugeDescs && !m_gaugeDescs->IsEmpty())
            m_desc = (*m_gaugeDescs)[0];
        return;
    }
    // m_descMgr is not null here, since a symbol was found through it.
    const wxString type = m_descMgr->GetGaugeSymbolType(name);
    for (size_t i = 0; m_gaugeDescs && i < m_gaugeDescs->GetCount(); ++i)
    {
        if ((*m_gaugeDescs)[i]->GetType() == type)
        {
            // The first descriptor of the symbol's type wins, so the order of the list decides the
            // default.
            SetDefaultGaugeDesc(static_cast<unsigned>(i));
            return;
        }
    }
    // With m_noDesc set, a missing descriptor is neither reported nor replaced by the first one.
    if (m_noDesc)
        return;
    showCatalogueMessage("gdesc_not_found_1", nullptr);
    SetDefaultGaugeDesc(0);
}

void QuorWidgetBase::SetGaugeDescByName(const wxString& name)
{
    // The symbol was looked up (and a missing one reported) when it was bound.
    if (!FindCurrSymbol(false))
        return;
    // A reserved name that asks for the default of the symbol's type instead of a descriptor
    // called so.
    if (name == "defaultdesc")
    {
        SetGaugeBySymbolName(m_gaugeProperties.m_symbolName);
        return;
    }
    const bool predefined = isPredefinedSymbol();
    const wxString type = m_descMgr->GetGaugeSymbolType(m_gaugeProperties.m_symbolName);
    for (size_t i = 0; m_gaugeDescs && i < m_gaugeDescs->GetCount(); ++i)
    {
        const QUORGaugeDesc* desc = (*m_gaugeDescs)[i];
        // The type has to match too, so a descriptor made for another kind of symbol is refused.
        // Predefined symbols are exempt and go by name alone.
        if (desc->GetName() == name && (predefined || desc->GetType() == type))
        {
            SetDefaultGaugeDesc(static_cast<unsigned>(i));
            return;
        }
    }
    if (m_noDesc)
        return;
    StringHash values;
    values["descname"] = name;
    values["gauge_id"] = wxString::Format("%d", m_gaugeProperties.m_id);
    showCatalogueMessage("gdesc_not_found_2", &values);
    SetDefaultGaugeDesc(0);
}

void QuorWidgetBase::SetDefaultGaugeDesc(unsigned int i)
{
    if (!m_gaugeDescs || m_gaugeDescs->IsEmpty())
        return;
    // An index past the end falls back to the first descriptor. With 5 descriptors, 7 selects
    // number 0.
    if (i >= m_gaugeDescs->GetCount())
        i = 0;
    // The index and the pointer are set together: descriptorChoices ticks its entry by the index,
    // while drawing and saving use m_desc.
    m_defGaugeId = static_cast<int>(i);
    m_desc = (*m_gaugeDescs)[i];
    m_desc->SetGaugeNumbers();
}

// Returns 0 both for a match in first place and for no match, so a caller that must tell them
// apart has to compare the types itself. An empty list gives 0 as well, which is then no valid
// index.
int QuorWidgetBase::SrcGaugeDescBySymbolName(const wxString& symbol)
{
    if (!m_descMgr || !m_gaugeDescs)
        return 0;
    const wxString type = m_descMgr->GetGaugeSymbolType(symbol);
    for (size_t i = 0; i < m_gaugeDescs->GetCount(); ++i)
        if ((*m_gaugeDescs)[i]->GetType() == type)
            return static_cast<int>(i);
    return 0;
}

bool QuorWidgetBase::isDefaultGaugeDesc()
{
    // No descriptor counts as the default one.
    if (!m_desc)
        return true;
    if (!m_descMgr || !m_gaugeDescs)
        return false;
    const wxString type = m_descMgr->GetGaugeSymbolType(m_gaugeProperties.m_symbolName);
    // Only the first descriptor of the type is compared, the same one SetGaugeBySymbolName would
    // pick.
    for (size_t i = 0; i < m_gaugeDescs->GetCount(); ++i)
        if ((*m_gaugeDescs)[i]->GetType() == type)
            return (*m_gaugeDescs)[i]->GetName() == m_desc->GetName();
    return false;
}

wxString QuorWidgetBase::GetSelectedGaugeDesc() const
{
    return m_desc ? m_desc->GetName() : wxString();
}

wxString QuorWidgetBase::GetSymbolTitle()
{
    if (m_desc)
    {
        // A title set in the descriptor wins over the symbol's own, but only if it is a string and
        // not empty.
        const auto it = m_desc->find("CustomSymbolTitle");
        if (it != m_desc->end() && it->second.GetType() == "string" && !it->second.GetString().empty())
            return it->second.GetString();
    }
    return m_descMgr ? m_descMgr->GetGaugeSymbolTitle(m_gaugeProperties.m_symbolName) : wxString();
}

// Sort order for symbol pointers by name, ignoring case: "afr" and "AFR" compare equal. Neither
// pointer may be null.
int QuorWidgetBase::compare_function(Symbol** a, Symbol** b)
{
    return (*a)->getName().CmpNoCase((*b)->getName());
}

// ---------------------------------------------------------------------------------------------------
// Themes and settings

void QuorWidgetBase::SaveNewTheme(const wxString& name)
{
    m_gaugeProperties.m_themeName = name;
    if (m_groupManager)
        m_groupManager->SaveTheme(m_gaugeProperties.m_id, name);
    m_changed = true;
}

int QuorWidgetBase::LoadSettingsBase(wxVariantHash& settings)
{
    // A positive id has its own stored settings, kept by the descriptor manager. Gauges with any
    // other id share one section of the main configuration for each type name, so the last one
    // saved wins.
    if (m_gaugeProperties.m_id > 0)
        return m_descMgr ? m_descMgr->GetGaugeSettings(m_typeName, m_gaugeProperties.m_id, settings) : -1;
    ConfigBase* config = ConfigHelper2::getConfig(0);
    if (!config)
        return -1;
    config->setPath("/" + m_typeName + "/");
    wxString name;
    long index = 0;
    // Entries are added to what the caller passes in: a stored name overwrites the caller's value,
    // and other names stay, so defaults can be put there beforehand.
    for (bool more = config->getFirstEntry(name, index); more; more = config->getNextEntry(name, index))
    {
        // The stored type picks the read overload, so the variant holds a number or a flag rather
        // than its text. An unknown type is read as text.
        switch (config->getEntryType(name))
        {
        case wxConfigBase::Type_Boolean:
            settings[name] = config->read(name, false);
            break;
        case wxConfigBase::Type_Integer:
            settings[name] = config->read(name, 0L);
            break;
        case wxConfigBase::Type_Float:
            settings[name] = config->read(name, 0.0);
            break;
        case wxConfigBase::Type_Unknown:
        case wxConfigBase::Type_String:
            settings[name] = config->read(name, wxString());
            break;
        }
    }
    return 0;
}

int QuorWidgetBase::SaveSettingsBase(wxVariantHash& settings)
{
    if (m_gaugeProperties.m_id > 0)
        return m_descMgr ? m_descMgr->SaveGaugeSettings(m_typeName, m_gaugeProperties.m_id, settings) : -1;
    ConfigBase* config = ConfigHelper2::getConfig(0);
    if (!config)
        return -1;
    config->setPath("/" + m_typeName + "/");
    // Each value goes out as text, and entries missing from settings are left in place, not
    // deleted.
    for (const auto& entry : settings)
        config->write(entry.first, entry.second.MakeString());
    config->save();
    return 0;
}

// ---------------------------------------------------------------------------------------------------
// Drawing and window helpers

void QuorWidgetBase::DrawExtraLayer(wxDC& dc)
{
    // The selection mark is drawn after the extra layer so that it stays on top.
    if (m_extraLayer && m_extraLayer->IsOk())
        dc.DrawBitmap(*m_extraLayer, 0, 0, true);
    if (IsSelected() && GetSelectionBitmap() && GetSelectionBitmap()->IsOk())
        dc.DrawBitmap(*GetSelectionBitmap(), 0, 0, true);
}

void QuorWidgetBase::ResetMinMax()
{
    // Both marks collapse onto the current value and spread again from there.
    m_max = m_value;
    m_min = m_value;
    Refresh(false);
}

void QuorWidgetBase::SetFocus()
{
    // The panel's own focus handling would hand the focus to a child.
    wxWindow::SetFocus();
}

void QuorWidgetBase::b_SetFocus()
{
    if (wxWindow* target = GetTargetWin())
        target->SetFocus();
}

void QuorWidgetBase::b_SetSize(const wxSize& size)
{
    if (wxWindow* target = GetTargetWin())
        target->SetSize(size);
}

// ---------------------------------------------------------------------------------------------------
// Context menus

void QuorWidgetBase::OnMouseRightClick(wxMouseEvent& event)
{
    // Clicks outside the drawn shape belong to what lies behind, so the parent gets them and no
    // menu opens.
    if (GetShape().Contains(event.GetPosition()) != wxInRegion)
    {
        PassToParent(event);
        return;
    }
    if (FindFocus() != this)
        SetFocus();
    // PopupMenu returns only after the menu has closed, so the menu may be freed at the end of
    // this method.
    const std::unique_ptr<wxMenu> menu = BuildPopupMenu();
    PopupMenu(menu.get(), event.GetPosition());
    event.Skip();
}

std::unique_ptr<wxMenu> QuorWidgetBase::BuildPopupMenu()
{
    auto menu = std::make_unique<wxMenu>();
    createBasicMenu(*menu);
    createWidgetMenu(*menu);
    // Edit entries come last and only in edit mode, which is checked on each click because the
    // menu is built afresh every time.
    if (IsEditMode())
        createEditMenu(*menu);
    return menu;
}

void QuorWidgetBase::createBasicMenu(wxMenu& menu)
{
    createSymbolMenu(menu);
    if (isPredefinedSymbol())
        createGaugeDescMenuForPredefinedSymbols(menu);
    else
        createGaugeDescMenu(menu);
    if (m_descMenuFlag || m_symbolMenuFlag)
        menu.AppendSeparator();
    if (m_themesMenuFlag)
    {
        // CreateThemeMenu fills this map with the new ids, and OnThemeSelect needs it after the
        // menu has been built.
        m_themeItems.clear();
        wxMenu* themes = ThemesHelper::CreateThemeMenu(m_themes, nullptr, nullptr, GetThemeName(),
                                                       wxEmptyString, &m_themeItems);
        for (const auto& item : m_themeItems)
            Bind(wxEVT_MENU, &QuorWidgetBase::OnThemeSelect, this, item.first);
        menu.AppendSubMenu(themes, "Themes");
    }
    // The id -1 marks a gauge that sits in a window of its own and can be closed from here; others
    // show their group and hotkey as the menu title.
    if (m_gaugeProperties.m_id == -1)
    {
        menu.AppendSeparator();
        menu.Append(GAUGE_QUIT_ID_AS, "Close window");
    }
    else
    {
        menu.SetTitle(m_gaugeProperties.m_groupName + " (hotkey: " + m_hotKey + ")");
    }
}

void QuorWidgetBase::createSymbolMenu(wxMenu& menu)
{
    if (!m_symbolMenuFlag || !m_descMgr)
        return;
    auto* sub = new wxMenu;
    // Each build starts the lists afresh: SetValueIdx reads them by the positions of this build.
    m_symbolList.Clear();
    m_symbolMenu.clear();
    m_symbolTitles.Clear();
    m_symbolPositions.Clear();
    m_descMgr->GetSymbolDescs(m_symbolList);
    wxSortedArrayString groups;
    m_descMgr->GetSymbolGroupListM(groups);
    for (const wxString& group : groups)
    {
        auto* groupMenu = new wxMenu;
        SymbolGaugeDescArray symbols;
        m_descMgr->GetSymbolDescs(group, symbols);
        for (size_t j = 0; j < symbols.GetCount(); ++j)
        {
            // Starts a new column after every 20 entries. With 45 symbols the breaks come before
            // the 21st and the 41st, giving columns of 20, 20 and 5.
            if (j > 0 && j % 20 == 0)
                groupMenu->Break();
            const int id = wxNewId();
            groupMenu->AppendCheckItem(id, symbols[j].m_title);
            // The name is stored instead of a position, so the choice does not depend on the order
            // of m_symbolList.
            m_symbolMenu[id] = symbols[j].m_symbolName;
            Bind(wxEVT_MENU, &QuorWidgetBase::OnPopupMenuSelectSymbol, this, id);
        }
        sub->AppendSubMenu(groupMenu, group);
    }
    // Titles and positions run parallel to m_symbolList, and SetValueIdx takes an index into them.
    for (size_t i = 0; i < m_symbolList.GetCount(); ++i)
    {
        m_symbolTitles.Add(m_symbolList[i].m_title);
        m_symbolPositions.Add(static_cast<int>(i));
    }
    if (FindCurrSymbol(false))
    {
        // The item is found by its visible text, so the label has to be the title the entry was
        // built with. FindItem also searches the group submenus.
        const wxString label = isPredefinedSymbol()
                                   ? m_descMgr->GetGaugeSymbolTitle(m_gaugeProperties.m_symbolName)
                                   : GetSymbolTitle();
        const int id = sub->FindItem(label);
        if (id != wxNOT_FOUND)
            sub->Check(id, true);
    }
    menu.AppendSubMenu(sub, "Change gauge data");
}

void QuorWidgetBase::createGaugeDescMenu(wxMenu& menu)
{
    // Cleared even when no menu follows, so ids of an earlier build no longer match.
    m_descMenu.clear();
    if (!m_descMenuFlag)
        return;
    const wxString type =
        m_descMgr ? m_descMgr->GetGaugeSymbolType(m_gaugeProperties.m_symbolName) : wxString();
    appendDescriptorMenu(menu, descriptorChoices(type));
}

void QuorWidgetBase::createGaugeDescMenuForPredefinedSymbols(wxMenu& menu)
{
    if (!m_descMenuFlag)
        return;
    auto* container = new wxMenu;
    // The kind is part of the descriptor type: "predefined" and "Metric" make "predefinedMetric",
    // which descriptorChoices compares with each descriptor's type.
    for (const char* kind : {"Metric", "Imperial"})
        container->AppendSubMenu(descriptorChoices(wxString("predefined") + kind), kind, kind);
    appendDescriptorMenu(menu, container);
}

wxMenu* QuorWidgetBase::descriptorChoices(const wxString& type)
{
    auto* sub = new wxMenu;
    // Counts the entries really added, not the list positions, so skipped descriptors leave no
    // short columns.
    int count = 0;
    int checked = wxNOT_FOUND;
    for (size_t i = 0; m_gaugeDescs && i < m_gaugeDescs->GetCount(); ++i)
    {
        const QUORGaugeDesc* desc = (*m_gaugeDescs)[i];
        if (desc->GetType() != type || desc->GetName().empty())
            continue;
        if (count > 0 && count % 20 == 0)
            sub->Break();
        ++count;
        const int id = wxNewId();
        sub->AppendRadioItem(id, desc->GetName());
        // Maps to the position in the full descriptor list, as SetDefaultGaugeDesc expects. If
        // only descriptors 3 and 8 match, the two entries map to 3 and 8, not to 0 and 1.
        m_descMenu[id] = static_cast<int>(i);
        Bind(wxEVT_MENU, &QuorWidgetBase::OnPopupMenuSelectGauge, this, id);
        if (static_cast<int>(i) == m_defGaugeId)
            checked = id;
    }
    // Done after the loop, because the first radio item of a group starts out checked and has to
    // give way to the current one.
    if (checked != wxNOT_FOUND)
        sub->Check(checked, true);
    return sub;
}

void QuorWidgetBase::appendDescriptorMenu(wxMenu& menu, wxMenu* choices)
{
    menu.AppendSubMenu(choices, "Change gauge descriptor");
    const int modify = wxNewId();
    menu.Append(modify, "Modify descriptor");
    Bind(wxEVT_MENU, &QuorWidgetBase::OnGaugeDescMod, this, modify);
}

void QuorWidgetBase::createEditMenu(wxMenu& menu)
{
    if (m_themesMenuFlag)
        menu.AppendSeparator();
    // Stays null for a gauge in its own window, which has no group to put a copy in.
    wxMenu* duplicate = nullptr;
    if (m_gaugeProperties.m_id == -1)
    {
        menu.Append(GAUGE_QUIT_ID_AS, "Close window");
    }
    else
    {
        menu.AppendSubMenu(createAddSubMenu(), "add");
        menu.Append(createRemoveMenu(&menu));
        menu.Append(createSaveMenu(&menu));
        duplicate =
            CreateDuplicateMenu(m_duplicates, this, wxCommandEventHandler(QuorWidgetBase::OnDuplicateMenu));
        if (wxMenuItem* focus = createFocusMenu())
        {
            menu.AppendSeparator();
            menu.Append(focus);
            // Ticks the entry if this gauge is the one its group focuses first.
            focus->Check(m_groupManager && m_groupManager->GetFirstFocusedWinID() == GetId());
        }
    }
    menu.AppendSeparator();
    menu.Append(GAUGE_SETLAY_ID, "Set Size and Positons");
    if (duplicate)
    {
        menu.AppendSeparator();
        menu.AppendSubMenu(duplicate, "Duplicate to...");
    }
}

wxMenu* QuorWidgetBase::CreateDuplicateMenu(DuplicateMenuItemDescArray& entries, wxEvtHandler* handler,
                                            wxObjectEventFunction method)
{
    // The steps are in window sizes with y growing downwards, so "Top" is (0, -1); RePos turns
    // them into a position.
    static const struct
    {
        const char* label;
        const char* image;
        int stepX;
        int stepY;
    } table[] = {
        {"Right", "rects_right.png", 1, 0},          {"Bottom", "rects_bottom.png", 0, 1},
        {"Left", "rects_left.png", -1, 0},           {"Top", "rects_top.png", 0, -1},
        {"Left-top", "rects_left-top.png", -1, -1},  {"Left-bottom", "rects_left-bottom.png", -1, 1},
        {"Right-top", "rects_right-top.png", 1, -1}, {"Right-bottom", "rects_right-bottom.png", 1, 1}};
    entries.Clear();
    auto* menu = new wxMenu;
    for (const auto& row : table)
    {
        auto* entry = new DuplicateMenuItemDesc(wxNewId(), row.stepX, row.stepY, row.image, row.label);
        // The entries outlive the popup menu, so OnDuplicateMenu can still find the pressed one by
        // its id.
        entries.Add(entry);
        menu->Append(entry->Init(menu));
        // Without a handler the entries are shown but do nothing.
        if (handler)
            handler->Connect(entry->m_id, wxEVT_MENU, method);
    }
    return menu;
}

void QuorWidgetBase::DulpicateWidget(const DuplicateMenuItemDesc& entry)
{
    wxWindow* target = GetTargetWin();
    if (!target)
        return;
    // Starts from the defaults and copies only what a twin should share. The id is not copied, so
    // the copy does not pose as this gauge.
    GaugeProperties record = DefaultGaugeProperties;
    record.m_groupName = m_gaugeProperties.m_groupName;
    // The place is reckoned from the target window, since that is the one laid out on the page.
    const wxPoint pos = entry.RePos(target->GetPosition(), target->GetSize());
    record.m_x = pos.x;
    record.m_y = pos.y;
    record.m_width = GetSize().GetWidth();
    record.m_height = GetSize().GetHeight();
    record.m_symbolName = m_gaugeProperties.m_symbolName;
    record.m_type = m_gaugeProperties.m_type;
    record.m_themeName = GetThemeName();
    record.m_descName = GetSelectedGaugeDesc();
    if (m_groupManager)
        m_groupManager->DoAddGauge(record);
}

void QuorWidgetBase::ShowDescEditor(QUORGaugeDesc* desc)
{
    // Without an editor hook the request is ignored.
    if (m_editor)
        m_editor->ShowEditor(desc);
}

int QuorWidgetBase::MenuListCompFunc(const void* a, const void* b)
{
    // The arguments point to array elements that are themselves pointers, as in a qsort callback.
    // GetItemLabelText drops mnemonics and accelerators, so these do not affect the order.
    const auto* first = *static_cast<wxMenuItem* const*>(a);
    const auto* second = *static_cast<wxMenuItem* const*>(b);
    return first->GetItemLabelText().CmpNoCase(second->GetItemLabelText());
}

void QuorWidgetBase::OnPopupMenuSelectSymbol(wxCommandEvent& event)
{
    const auto it = m_symbolMenu.find(event.GetId());
    if (it == m_symbolMenu.end())
        return;
    const wxString name = it->second;
    m_gaugeProperties.m_symbolName = name;
    const int p = SrcGaugeDescBySymbolName(name);
    // Also covers an empty list, for which p is 0.
    if (m_gaugeDescs && static_cast<size_t>(p) < m_gaugeDescs->GetCount())
    {
        QUORGaugeDesc* candidate = (*m_gaugeDescs)[p];
        // A descriptor of the same type is kept, so one chosen by hand survives a change between
        // symbols of one kind.
        if (!m_desc || candidate->GetType() != m_desc->GetType())
        {
            m_desc = candidate;
            m_defGaugeId = p;
        }
    }
    // The manager is not told the new name here; the flag lets the next require release the old
    // registration and make the new one.
    if (name != m_registeredSymbol)
        m_symbolChanged = true;
    if (m_desc)
        m_desc->SetGaugeNumbers();
    if (m_mgr)
        m_mgr->requireChanged();
    UpdateSize();
    if (m_parent)
    {
        m_parent->SetName(name);
        m_parent->Refresh(false);
    }
    if (m_groupManager)
    {
        // The symbol and its descriptor are saved together, because the descriptor may just have
        // changed with the type.
        m_groupManager->SaveSymbolname(m_gaugeProperties.m_id, name);
        m_gaugeProperties.m_descName = GetSelectedGaugeDesc();
        m_groupManager->SaveDesc(m_gaugeProperties.m_id, m_gaugeProperties.m_descName);
    }
    // Drops the number of the former symbol until the first value of the new one arrives.
    SetValue(0);
}

void QuorWidgetBase::OnPopupMenuSelectGauge(wxCommandEvent& event)
{
    const auto it = m_descMenu.find(event.GetId());
    // An id that is not in the map selects the first descriptor.
    SetDefaultGaugeDesc(it == m_descMenu.end() ? 0 : static_cast<unsigned>(it->second));
    UpdateSize();
    Refresh(false);
    m_gaugeProperties.m_descName = GetSelectedGaugeDesc();
    if (m_groupManager)
        m_groupManager->SaveDesc(m_gaugeProperties.m_id, m_gaugeProperties.m_descName);
    // For a predefined symbol the choice is also stored under the symbol's name, apart from this
    // gauge's own record.
    if (isPredefinedSymbol())
    {
        Logger::log(LOG_MESSAGE, "symbol = " + m_gaugeProperties.m_symbolName +
                                     ", descName = " + m_gaugeProperties.m_descName);
        if (auto* helper = QuorContextHelper::getObjectAs<IPredefinedSymbolHelper>("IPredefinedSymbolHelper"))
            helper->saveDescriptorName(m_gaugeProperties.m_symbolName, m_gaugeProperties.m_descName);
    }
}

void QuorWidgetBase::OnGaugeDescMod(wxCommandEvent&)
{
    ShowDescEditor(nullptr);
}

void QuorWidgetBase::OnThemeSelect(wxCommandEvent& event)
{
    const auto it = m_themeItems.find(event.GetId());
    if (it == m_themeItems.end())
        return;
    const wxString name = it->second.theme;
    WidgetThemeTable* theme = SearchTheme(name);
    // Set before SetNewTheme, so an override that reads m_theme finds the new one.
    m_theme = theme;
    SetNewTheme(theme);
    SaveNewTheme(name);
}

void QuorWidgetBase::OnDuplicateMenu(wxCommandEvent& event)
{
    for (const DuplicateMenuItemDesc* entry : m_duplicates)
        if (entry->m_id == event.GetId())
            DulpicateWidget(*entry);
}

void QuorWidgetBase::OnQuit(wxCommandEvent&)
{
    Logger::log(LOG_MESSAGE, "QuorWidgetBase::OnQuit()");
    // Unregistered before the close, so no values come in while the window goes away.
    if (m_mgr)
        m_mgr->UnRegisterViewer(this);
    onUnRegisterviewer();
    // Close(true) tells the parent that it may not veto.
    if (m_parent)
        m_parent->Close(true);
}

void QuorWidgetBase::OnSetLayout(wxCommandEvent&)
{
    wxWindow* target = GetTargetWin();
    if (!target)
        return;
    SizePosDialog dialog(this);
    const wxRect rect = target->GetRect();
    dialog.SetValues(rect.x, rect.y, rect.width, rect.height);
    // The window changes only on OK; Cancel leaves position and size as they were.
    if (dialog.ShowModal() == wxID_OK)
        dialog.SetToWindow(target);
}

// ---------------------------------------------------------------------------------------------------
// Edit mode

void QuorWidgetBase::PassToParent(wxEvent& event)
{
    // ProcessEvent runs the parent's handlers before it returns, so the caller's event must
    // already carry its final coordinates.
    if (m_parent)
        m_parent->GetEventHandler()->ProcessEvent(event);
}

void QuorWidgetBase::SendCommand(const wxString& cmd, const wxPoint* delta)
{
    if (!m_groupManager)
        return;
    // The own window id goes along as the sender, by which ProcessWidgetCommand tells a gauge's
    // own command from that of another.
    wxVariantHash command =
        WidgetCommandKeys::groupCommand(m_gaugeProperties.m_groupName, cmd, static_cast<long>(GetId()));
    // Only moves carry an offset; other commands pass null and have no "deltapos" entry.
    if (delta)
    {
        wxVariant value;
        value << wxPointEx(*delta);
        command["deltapos"] = value;
    }
    m_groupManager->ProcessWidgetCommand(command);
}

void QuorWidgetBase::EndDrag()
{
    // ReleaseMouse asserts without a capture, and a release can arrive without one, for instance
    // outside edit mode.
    if (HasCapture())
        ReleaseMouse();
    m_grabOffset = NoGrab;
}

void QuorWidgetBase::MoveTarget(const wxPoint& delta)
{
    // Moves by an offset, not to a place, so the gauges of a selection keep their distances.
    wxWindow* target = GetTargetWin();
    if (!target)
        return;
    const wxPoint pos = target->GetPosition() + delta;
    target->Move(pos);
    if (m_tip)
        m_tip->ShowMsg(wxString::Format("xpos=%i\nypos=%i", pos.x, pos.y), 1000, true);
}

void QuorWidgetBase::OnLeftDown(wxMouseEvent& event)
{
    const wxPoint pt = event.GetPosition();
    wxWindow* target = GetTargetWin();
    if (GetShape().Contains(pt) != wxInRegion)
    {
        // The click belongs to the page: hand it over in page coordinates.
        if (target)
        {
            // A click at (3, 4) in a target at (100, 50) becomes (103, 54).
            event.m_x += target->GetPosition().x;
            event.m_y += target->GetPosition().y;
        }
        PassToParent(event);
        return;
    }
    SetFocus();
    if (!IsEditMode())
    {
        event.Skip();
        return;
    }
    if (!HasCapture())
        CaptureMouse();
    // Mixes screen and parent coordinates on purpose: the parent's origin stays inside the offset
    // and cancels out in OnMouseMove. With the page at screen (500, 300), a target at (100, 50)
    // and a click at screen (610, 360), the offset is (510, 310).
    m_grabOffset = ClientToScreen(pt) - (target ? target->GetPosition() : wxPoint());
    Refresh(false);
    // A plain click on an unselected gauge first has the others deselect themselves, while Shift
    // adds to the selection. On a selected gauge Shift removes it, and a plain click changes
    // nothing, so a whole selection can be dragged by any member.
    if (!IsSelected())
    {
        if (!event.ShiftDown())
            SendCommand("gauge_click", nullptr);
        SetSelected(true);
        DrawSelectionBitmap(this);
    }
    else if (event.ShiftDown())
    {
        SetSelected(false);
        Refresh(false);
    }
}

void QuorWidgetBase::OnMouseMove(wxMouseEvent& event)
{
    if (!IsEditMode())
    {
        event.Skip();
        return;
    }
    if (m_grabOffset == NoGrab)
    {
        event.Skip();
        // QueueEvent takes ownership and delivers later, hence the clone: the original event is
        // gone by then.
        if (m_parent)
            m_parent->GetEventHandler()->QueueEvent(event.Clone());
        return;
    }
    // A move without a button held does not drag, even if an offset is still set.
    if (!event.ButtonIsDown(wxMOUSE_BTN_ANY))
        return;
    wxWindow* target = GetTargetWin();
    if (!target)
        return;
    const wxPoint screen = ClientToScreen(event.GetPosition());
    const wxPoint old = target->GetPosition();
    // Continuing the example from OnLeftDown, a pointer at screen (630, 365) gives (120, 55), and
    // the offset sent to the group is (20, 5).
    const wxPoint pos = screen - m_grabOffset;
    target->Move(pos);
    if (m_tip)
        m_tip->ShowMsg(wxString::Format("xpos=%i\nypos=%i", pos.x, pos.y), 1000, true);
    // Measured from the position before this step, not from the start of the drag, because the
    // receivers add each offset to where they are now.
    const wxPoint delta = pos - old;
    SendCommand("gauge_move", &delta);
}

void QuorWidgetBase::OnLeftUp(wxMouseEvent& event)
{
    // Every release ends the drag, wherever it happens and whatever the mode is by now: a capture kept
    // past it would hold every later click and assert when the gauge is destroyed.
    EndDrag();
    if (GetShape().Contains(event.GetPosition()) != wxInRegion)
    {
        PassToParent(event);
        return;
    }
    SetFocus();
    if (!IsEditMode())
    {
        event.Skip();
        return;
    }
    PassToParent(event);
    if (IsBgImageOk())
    {
        RedrawWidget();
        Refresh(false);
    }
}

void QuorWidgetBase::OnCaptureLost(wxMouseCaptureLostEvent&)
{
    // The capture is already gone, so only the offset is reset; calling ReleaseMouse here would
    // assert.
    m_grabOffset = NoGrab;
}

void QuorWidgetBase::OnDoubleClick(wxMouseEvent& event)
{
    PassToParent(event);
}

void QuorWidgetBase::OnChar(wxKeyEvent& event)
{
    switch (event.GetKeyCode())
    {
    case WXK_ESCAPE:
        // Escape hands the focus to the window two levels up, if there is one.
        if (GetParent() && GetParent()->GetParent())
            GetParent()->GetParent()->SetFocus();
        break;
    case WXK_F11:
        ResetMinMax();
        break;
    case WXK_F12:
        if (m_groupManager)
            m_groupManager->ResetGaugesMinMax(m_gaugeProperties.m_groupName);
        break;
    default:
        // In edit mode any other key goes to WindowHelper, which acts on this gauge's target, and
        // the resulting action is passed on to the group.
        if (IsEditMode())
        {
            WindowHelper helper(GetTargetWin(), m_tip);
            helper.m_aspectRatio = m_aspectRatio;
            const int action = helper.Action(event);
            helper.GroupAction(m_groupManager, action, m_gaugeProperties.m_groupName, true);
        }
        break;
    }
    event.Skip();
}

void QuorWidgetBase::OnSizeBase(wxSizeEvent& event)
{
    // The selection mark is a bitmap, so it is drawn again when the size changes.
    if (IsSelected())
        DrawSelectionBitmap(this);
    event.Skip();
}

void QuorWidgetBase::ProcessWidgetCommand(wxVariantHash& command)
{
    wxString group;
    wxString cmd;
    // Commands for another group, or without a group or a command name, are ignored.
    if (!WidgetCommandKeys::readText(command, "groupname", group) || group != m_gaugeProperties.m_groupName ||
        !WidgetCommandKeys::readText(command, "cmd", cmd))
        return;
    long sender = 0;
    // False for the gauge's own command and also when no sender is given, so such a command
    // neither moves, resizes nor deselects by click.
    const bool fromOther = WidgetCommandKeys::readLong(command, "sender_id", sender) && sender != GetId();
    if (cmd == "gauge_select")
    {
        long target = 0;
        // Selects just the named gauge; the others keep their state, so a single selection needs a
        // "gauge_deselect" first.
        if (WidgetCommandKeys::readLong(command, "target_id", target) && target == GetId())
        {
            SetSelected(true);
            DrawSelectionBitmap(this);
            Refresh(false);
        }
    }
    else if (cmd == "gauge_move")
    {
        wxPointEx delta;
        // The sender has already moved its own window in OnMouseMove and would otherwise move
        // twice.
        if (fromOther && IsSelected() && WidgetCommandKeys::readValue(command, "deltapos", delta))
            MoveTarget(delta);
    }
    else if (cmd == "gauge_size")
    {
        wxSizeEx delta;
        wxWindow* target = GetTargetWin();
        if (fromOther && IsSelected() && target && WidgetCommandKeys::readValue(command, "deltasize", delta))
        {
            const wxSize size = target->GetSize();
            // The difference is added to each gauge's own size: 200 by 100 with (10, -5) becomes
            // 210 by 95.
            target->SetSize(size.GetWidth() + delta.GetWidth(), size.GetHeight() + delta.GetHeight());
        }
    }
    else if (cmd == "gauge_deselect")
    {
        if (IsSelected())
        {
            SetSelected(false);
            Refresh(false);
        }
    }
    else if (cmd == "gauge_click")
    {
        // The clicked gauge selects itself in OnLeftDown, so only the others give up their
        // selection here.
        if (fromOther)
        {
            SetSelected(false);
            Refresh(false);
        }
    }
}
