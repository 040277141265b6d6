/*
 * Shows one flag as centred text on a coloured field and lets the user swap the flag from a
 * right-click menu. Incoming values go through SetValue, which looks up the state for the whole
 * number in the flag store, keeps it in m_state and asks for a repaint; Draw takes its text and
 * colours from there. A flashing state runs a timer that toggles m_flashPhase between two colour
 * pairs. Choosing another flag updates the symbol name first, since the state lookup and the width
 * measurement both read it from m_gaugeProperties.
 */
#include "widgets/gauges/QuorFlagWidget.h"

#include "common/DirHelper.h"
#include "common/Geometry.h"
#include "common/Logger.h"
#include "common/MenuExtendsHandlerBase.h"
#include "common/ui/HelpUtil.h"

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/display.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/menu.h>

#include <algorithm>
#include <cmath>

wxIMPLEMENT_DYNAMIC_CLASS(QuorFlagWidget, QuorWidgetBase);

namespace {
constexpr long SunkenBorderStyle = 0x8000000;
constexpr int FlashTimerId = 0;
constexpr int FlagsPerColumn = 20;

} // namespace

QuorFlagWidget::QuorFlagWidget() : m_flashTimer(this, FlashTimerId) {}

QuorFlagWidget::QuorFlagWidget(wxWindow* parent, int id, GaugeGroupManagerIF* groups, GaugeDescManager* descs,
                               GaugeProperties& record)
    : m_flashTimer(this, FlashTimerId)
{
    // flags() reads m_descs and is called below before CreateWidget runs.
    m_descs = descs;
    // The first collection of required symbols registers the flag's symbol.
    m_symbolChanged = true;
    m_registeredSymbol.clear();

    int height = record.m_height;
    int width = record.m_width;
    int defaultWidth;
    // A field is by default four times as wide as it is high. A height of -1 is derived from the
    // width: 100 gives 25. Otherwise the default width comes from the height: 30 gives 120,
    // whatever width the record holds.
    if (height == -1)
    {
        height = static_cast<int>(0.25 * width);
        defaultWidth = width;
    }
    else
        defaultWidth = static_cast<int>(4.0 * height);
    // GetMaxWidth finds the flag through m_gaugeProperties, so the record is copied before the
    // width is measured.
    m_gaugeProperties = record;
    m_gaugeProperties.m_height = height;
    if (flags()->GetQuorFlagDesc(record.m_symbolName)->GetLong("autosize") != 0)
    {
        width = GetMaxWidth(CalcFontSize(height));
        Logger::logf(LOG_MESSAGE, "prop.width=%i", width);
    }
    else
        width = defaultWidth;
    Logger::logf(LOG_MESSAGE, "gSize.x=%i", width);
    // The final size goes back into the caller's record, which CreateWidget then receives.
    record.m_width = width;
    record.m_height = height;
    record.m_properties["windowStyle"] = SunkenBorderStyle;

    // The wxAutoBufferedPaintDC in OnPaint requires this background style.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    CreateWidget(parent, id, groups, descs, record);
    m_descMenuFlag = false;
    m_symbolMenuFlag = false;
    m_themesMenuFlag = false;
    m_noDesc = true;
    m_aspectRatio = 4.0;
    SetInitialSize(wxSize(width, height));
    BindFlagHandlers();
}

QuorFlagWidget::~QuorFlagWidget()
{
    m_flashTimer.Stop();
}

void QuorFlagWidget::BindFlagHandlers()
{
    // The flag menu replaces the base's; in edit mode the base's handler still runs (see the handler).
    Unbind(wxEVT_RIGHT_DOWN, &QuorWidgetBase::OnMouseRightClick, this);
    // Unbind removes only a handler that is already bound, so this has to run after the base has
    // bound its own.
    Unbind(wxEVT_LEFT_DCLICK, &QuorWidgetBase::OnDoubleClick, this);
    Bind(wxEVT_RIGHT_DOWN, &QuorFlagWidget::OnMouseRightClick, this);
    Bind(wxEVT_LEFT_DCLICK, &QuorFlagWidget::OnDoubleClick, this);
    Bind(wxEVT_PAINT, &QuorFlagWidget::OnPaint, this);
    Bind(wxEVT_TIMER, &QuorFlagWidget::OnFlashTimer, this, FlashTimerId);
    Bind(wxEVT_MENU_HIGHLIGHT, &QuorFlagWidget::OnMenuHL, this);
    Bind(wxEVT_MENU, &QuorFlagWidget::OnShowHelpMenu, this, ID_SHOW_HELP);
}

void QuorFlagWidget::InitGauge()
{
    SetValue(0.0);
    Bind(wxEVT_SIZE, &QuorFlagWidget::OnSize, this);
}

int QuorFlagWidget::CalcFontSize(int height)
{
    // Height 30 gives 25.5 - 3.2 = 22.3, so 22 points. Heights under 5 give 0 or less, which Draw
    // and GetMaxWidth raise to 1.
    return static_cast<int>(std::trunc(0.85 * height - 3.2));
}

QuorFlagDescManager* QuorFlagWidget::flags() const
{
    return m_descs && m_descs->m_flagDescs ? m_descs->m_flagDescs : &QuorFlagDescManager::Builtin();
}

void QuorFlagWidget::SetValue(double value)
{
    if (!m_valueValid)
    {
        m_state = flags()->DisabledQuorFlagStateDesc();
        // Here -1 means that no value is shown. It never equals a looked-up value, since -1 itself
        // becomes 0 below, so the next valid value is taken up in full.
        m_lastValue = -1;
    }
    else
    {
        // The fraction is cut, not rounded: 2.9 selects state 2 and -0.5 selects state 0.
        int v = static_cast<int>(std::trunc(value));
        if (v == -1)
            v = 0;
        // The state is looked up again even for an unchanged value: the flag store may have been filled
        // since (the device's flag file loads after the toolbars are made), and the gauge shows its text.
        const QuorFlagStateDescHash& states = flags()->GetQuorFlagDescStates(m_gaugeProperties.m_symbolName);
        const auto found = states.find(v);
        const QuorFlagStateDesc& next =
            found != states.end() ? found->second : flags()->DefaultQuorFlagStateDesc();
        // Logged when the value changes, not on each repeat of the same unknown value.
        if (found == states.end() && v != m_lastValue)
            Logger::log(LOG_MESSAGE, "Not found descriptor");
        // A state with the same properties shows alike; only another one has its colours read, which
        // parses their texts.
        if (v == m_lastValue && m_state &&
            (m_state->m_props == next.m_props ||
             (m_state->GetText() == next.GetText() &&
              m_state->GetBackgroundColor() == next.GetBackgroundColor() &&
              m_state->GetForegroundColor() == next.GetForegroundColor())))
            return;
        m_lastValue = v;
        m_state = next;
    }
    // Start on a running timer begins its interval anew; the early return above keeps a stream of
    // equal values from holding the flash back.
    if (m_state->IsFlash())
        m_flashTimer.Start(m_state->GetFlashInterval(), wxTIMER_CONTINUOUS);
    Refresh(false);
}

void QuorFlagWidget::OnFlashTimer(wxTimerEvent&)
{
    if (!m_state || !m_state->IsFlash())
    {
        // SetValue leaves the timer running when a steady state follows a flashing one; the next
        // tick stops it here and resets the phase, so a later flash begins with the first colours.
        m_flashTimer.Stop();
        m_flashPhase = 0;
        return;
    }
    m_flashPhase = m_flashPhase ? 0 : 1;
    Refresh(false);
}

void QuorFlagWidget::Draw(wxDC& dc, const wxSize& size)
{
    if (!m_state)
        return;
    const bool second = m_state->IsFlash() && m_flashPhase == 1;
    const wxColour fg = second ? m_state->GetForegroundColor2() : m_state->GetForegroundColor();
    const wxColour bg = second ? m_state->GetBackgroundColor2() : m_state->GetBackgroundColor();
    dc.SetBackground(wxBrush(bg.IsOk() ? bg : *wxBLACK));
    dc.Clear();
    dc.SetTextForeground(fg.IsOk() ? fg : *wxWHITE);
    wxFont font = dc.GetFont().IsOk() ? dc.GetFont() : *wxNORMAL_FONT;
    // Fields too low for the font rule keep a readable minimum rather than an invalid font.
    font.SetPointSize(std::max(1, CalcFontSize(size.y)));
    dc.SetFont(font);
    const wxString text = m_state->GetText();
    wxCoord tw = 0, th = 0;
    dc.GetTextExtent(text, &tw, &th);
    // Text 40 wide in a field 100 wide starts at 30; text wider than the field starts at a
    // negative x and is cut at both ends.
    dc.DrawText(text, (size.x - tw) / 2, (size.y - th) / 2);
}

void QuorFlagWidget::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    Draw(dc, GetClientSize());
    DrawExtraLayer(dc);
}

void QuorFlagWidget::OnSize(wxSizeEvent& event)
{
    Refresh(false);
    event.Skip();
}

int QuorFlagWidget::GetMaxWidth(int pointSize)
{
    const QuorFlagStateDescHash& states = flags()->GetQuorFlagDescStates(m_gaugeProperties.m_symbolName);
    if (states.empty())
        return 5;
    // A memory DC needs a bitmap selected before it can measure; one pixel is enough, as nothing
    // is drawn.
    wxBitmap scratch(1, 1);
    wxMemoryDC dc(scratch);
    wxFont font = *wxNORMAL_FONT;
    font.SetPointSize(std::max(1, pointSize));
    dc.SetFont(font);
    int widest = 0;
    // The widest state decides, so the field can keep its width as the state changes. The 6 pixels
    // added below turn 54 into 60.
    for (const auto& state : states)
        widest = std::max(widest, dc.GetTextExtent(state.second.GetText()).x);
    return widest + 6;
}

wxRegion QuorFlagWidget::GetShape()
{
    const wxSize size = GetSize();
    return wxRegion(0, 0, size.x, size.y);
}

void QuorFlagWidget::OnMouseRightClick(wxMouseEvent& event)
{
    if (IsEditMode())
    {
        QuorWidgetBase::OnMouseRightClick(event);
        return;
    }
    wxMenu menu;
    createMenu(&menu);
    PopupMenu(&menu, event.GetPosition());
}

void QuorFlagWidget::createMenu(wxMenu* menu)
{
    // Maps the item ids of this popup to flag ids; OnPopupMenuSelectFlag looks the chosen item up
    // here.
    m_flagMenu.clear();
    auto* symbols = new wxMenu;
    std::vector<std::pair<wxString, wxMenu*>> groups;
    for (size_t i = 0; i < flags()->m_flagGroups.GetCount(); ++i)
    {
        const wxString title = flags()->m_flagGroups[i]["title"].MakeString();
        auto* sub = new wxMenu;
        symbols->AppendSubMenu(sub, title);
        groups.emplace_back(title, sub);
    }
    QuorFlagDescArray all;
    flags()->GetAllDesc(all);
    // Sorting before the flags are dealt out puts each submenu in title order.
    std::stable_sort(all.begin(), all.end(), [](const QuorFlagDesc* a, const QuorFlagDesc* b) {
        return flag_compare_function_title(a, b) < 0;
    });
    for (const QuorFlagDesc* flag : all)
    {
        const wxString group = flag->GetText("group_title");
        const auto at = std::find_if(groups.begin(), groups.end(),
                                     [&](const std::pair<wxString, wxMenu*>& g) { return g.first == group; });
        // A flag whose group title matches no submenu is left out of the menu.
        if (at == groups.end())
            continue;
        wxMenu* sub = at->second;
        // A new column starts before items 21, 41 and so on; the test against 0 keeps an empty
        // submenu from starting with a break.
        if (sub->GetMenuItemCount() % FlagsPerColumn == 0 && sub->GetMenuItemCount() > 0)
            sub->Break();
        const int itemId = wxNewId();
        wxMenuItem* item = sub->AppendCheckItem(itemId, flag->GetText("title"), flag->GetText("name"));
        Bind(wxEVT_MENU, &QuorFlagWidget::OnPopupMenuSelectFlag, this, itemId);
        m_flagMenu[itemId] = static_cast<int>(flag->GetLong("id", -1));
        if (flag->GetText("name") == m_gaugeProperties.m_symbolName)
            item->Check(true);
    }
    menu->AppendSubMenu(symbols, "Select symbol");
    if (m_gaugeProperties.m_id != -1)
        menu->SetTitle(m_gaugeProperties.m_groupName);
    if (m_menuExtender)
        m_menuExtender->ExtendMenu(menu, this);
    if (!HelpFile().empty())
    {
        menu->AppendSeparator();
        menu->Append(ID_SHOW_HELP, "Show help");
    }
}

void QuorFlagWidget::OnPopupMenuSelectFlag(wxCommandEvent& event)
{
    const wxSize before = GetSize();
    const QuorFlagDesc* oldFlag = flags()->GetQuorFlagDesc(m_gaugeProperties.m_symbolName);
    // Read now, because the current flag's name is replaced below.
    const long oldAutosize = oldFlag->GetLong("autosize");
    const auto mapped = m_flagMenu.find(event.GetId());
    if (mapped == m_flagMenu.end())
        return;
    const QuorFlagDesc* flag = flags()->GetQuorFlagDesc(mapped->second);
    const wxString name = flag->GetText("name");
    m_gaugeProperties.m_symbolName = name;
    if (name != m_registeredSymbol)
        m_symbolChanged = true;
    if (m_mgr)
        m_mgr->requireChanged();
    // Makes the new flag's state count as a change even if the old flag also stood at 0.
    m_lastValue = -1;
    SetValue(0.0);
    if (m_symbolSaver)
        m_symbolSaver->SaveSymbol(m_gaugeProperties.m_id, name);
    // Leaving an autosize flag resizes too, since the field still has the width measured for the
    // old texts.
    if (flag->GetLong("autosize") != 0 || oldAutosize != 0)
    {
        const int height = m_gaugeProperties.m_height;
        const int width = GetMaxWidth(CalcFontSize(height));
        m_gaugeProperties.m_width = width;
        SetSize(width, height);
        if (m_layoutUpdater)
        {
            wxVariantHash info;
            wxVariant diff;
            // Old size minus new size, so a positive width means the field shrank: from 120 to 90
            // gives 30.
            VariantTransport::Put(diff, wxSizeEx(before.x - width, before.y - height));
            info["size_diff"] = diff;
            info["sender_id"] = static_cast<long>(GetId());
            m_layoutUpdater->UpdateLayout(info);
        }
    }
}

wxString QuorFlagWidget::HelpFile() const
{
    const wxString file = flags()->GetQuorFlagDesc(m_gaugeProperties.m_symbolName)->GetText("help_file");
    if (file.empty())
        return wxString();
    const wxString path = DirHelper::GetPath(DH_HTMLS, true) + file;
    // An empty result covers both a flag without a help file and a file that is not on disk, so
    // callers need one test.
    return wxFileName::FileExists(path) ? path : wxString();
}

void QuorFlagWidget::OnShowHelpMenu(wxCommandEvent&)
{
    const wxString path = HelpFile();
    if (path.empty())
        return;
    Logger::log(LOG_MESSAGE, "filename=" + path);
    wxFrame* frame = wxHtmlHelpTools::ShowFileHelpFrame(path, nullptr, wxDefaultPosition, wxDefaultSize);
    if (!frame)
        return;
    frame->Centre(wxBOTH);
    frame->Show();
}

void QuorFlagWidget::OnMenuHL(wxMenuEvent& event)
{
    LOG_HERE("");
    event.Skip();
}

void QuorFlagWidget::OnDoubleClick(wxMouseEvent& event)
{
    // Mouse events do not climb to the parent by themselves, so this one is handed over
    // explicitly.
    if (GetParent())
        GetParent()->GetEventHandler()->ProcessEvent(event);
}
