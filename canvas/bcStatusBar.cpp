/*
 * Shows each status field as a canvas label with an optional image, in place of the panes
 * wxStatusBar would paint. Descriptors and labels are kept in two maps under the same field
 * number, and the framework's panes mirror the texts. SetStatus creates or replaces a field; the
 * other setters either go through it or patch the stored descriptor. UpdateLayout then places
 * labels and images, while text changes and mouse actions on labels leave as queued
 * StatusBarEvents.
 */
#include "canvas/bcStatusBar.h"

#include "canvas/BorderDrawers.h"
#include "canvas/bcLabel.h"
#include "canvas/bcStaticBitmap.h"

#include <wx/artprov.h>
#include <wx/dcbuffer.h>
#include <wx/filename.h>

#include <algorithm>
#include <cmath>

wxBEGIN_EVENT_TABLE(bcStatusBar, wxStatusBar)
    EVT_PAINT(bcStatusBar::OnPaint)
wxEND_EVENT_TABLE()

namespace {
// Gap between two fields and the top offset of every field.
constexpr int kGap = 2;
} // namespace

bcStatusBar::bcStatusBar(wxWindow* parent, int id, long style, const wxString& name, long notify)
    : wxStatusBar(parent, id, style, name), m_notify(notify)
{
    CreateBcParent(this);
    Bind(wxEVT_SIZE, &bcStatusBar::OnSize, this);
}

bcStatusBar::~bcStatusBar()
{
    // This drops the pointers only; no label is deleted here.
    m_labels.clear();
    Unbind(wxEVT_SIZE, &bcStatusBar::OnSize, this);
}

bcLabel* bcStatusBar::labelOf(int field) const
{
    const auto found = m_labels.find(field);
    return found == m_labels.end() ? nullptr : found->second;
}

void bcStatusBar::postChange(const StatusTextDesc& desc, const StatusTextDesc& old)
{
    // The event carries the new and the old descriptor and is queued, so its handlers run after
    // the caller has finished storing the change.
    StatusBarEvent event(desc, wxEVT_STATUSBAR_CHANGED);
    event.SetOldDesc(old);
    AddPendingEvent(event);
}

void bcStatusBar::applyBorder(bcLabel* label, int style)
{
    // The drawer is replaced only when its type differs, so repeated updates keep the present one.
    // A label without a drawer yields null from the cast and gets one; a style other than normal
    // or raised removes it.
    BorderProviderBase* shown = label->GetBorderDrawer();
    if (style == wxSB_NORMAL)
    {
        if (!dynamic_cast<SunkenBorderDrawer*>(shown))
            label->SetBorderDrawer(std::make_unique<SunkenBorderDrawer>(0));
    }
    else if (style == wxSB_RAISED)
    {
        if (!dynamic_cast<RaisedBorderDrawer*>(shown))
            label->SetBorderDrawer(std::make_unique<RaisedBorderDrawer>());
    }
    else if (shown)
    {
        label->SetBorderDrawer(nullptr);
    }
}

void bcStatusBar::SetStatus(const StatusTextDesc& desc, bool refresh)
{
    const int field = desc.m_id;
    const auto existing = m_descs.find(field);
    // The comparison needs the old descriptor and so comes before the assignment below. A field
    // set for the first time is not announced.
    if ((m_notify & bcSB_NOTIFY_CHANGE) && existing != m_descs.end() &&
        existing->second.m_textDesc.m_text != desc.m_textDesc.m_text)
        postChange(desc, existing->second);

    BitmapCanvasWidgetBase* shownImage = nullptr;
    wxString shownFile;
    if (existing != m_descs.end())
    {
        // The old image's pointer and file name must be saved before the descriptor is
        // overwritten: applyImage needs them to keep that widget or to delete it.
        shownImage = dynamic_cast<BitmapCanvasWidgetBase*>(existing->second.m_widget);
        shownFile = existing->second.m_iconFile;
    }
    StatusTextDesc& stored = m_descs[field];
    stored = desc;

    // A field's label is made once and reused by later calls. The mouse bindings are made with it,
    // from the m_notify bits set at that moment.
    bcLabel* label = labelOf(field);
    if (!label)
    {
        label = new bcLabel(this, -1, stored.m_textDesc, wxDefaultPosition, wxDefaultSize, BCL_BORDERDRAWER,
                            true);
        // Routed presses and releases carry the host window's id; the binding knows the label.
        const int labelId = int(label->GetPropLong(BCW_ID, 0));
        auto bindOne = [&](long bit, wxEventType type, void (bcStatusBar::*handler)(wxMouseEvent&)) {
            if (!(m_notify & bit))
                return;
            // The lambda outlives this call, so it captures the id and the handler by value.
            label->Bind(wxEventTypeTag<wxMouseEvent>(type), [this, labelId, handler](wxMouseEvent& event) {
                event.SetId(labelId);
                (this->*handler)(event);
            });
        };
        bindOne(bcSB_NOTIFY_LEFT_UP, wxEVT_LEFT_UP, &bcStatusBar::OnLabelUp);
        bindOne(bcSB_NOTIFY_LEFT_DOWN, wxEVT_LEFT_DOWN, &bcStatusBar::OnLabelDown);
        bindOne(bcSB_NOTIFY_ENTER, wxEVT_ENTER_WINDOW, &bcStatusBar::OnLabelEnter);
        bindOne(bcSB_NOTIFY_LEAVE, wxEVT_LEAVE_WINDOW, &bcStatusBar::OnLabelLeave);
        m_labels[field] = label;
    }

    applyBorder(label, stored.m_style);

    if (!stored.m_background.IsOk())
    {
        // Without a valid background colour the bar shows through. The flag has to be taken off
        // again once a colour is given, as the label is reused.
        label->SetStyleFlag(BCL_TRANSPARENT);
    }
    else
    {
        label->DelStyleFlag(BCL_TRANSPARENT);
        label->SetProperty(BCS_BACKGROUND_COLOR, stored.m_background, false);
    }

    // The image comes before the label's text, because applyImage may move the text's position to
    // the right.
    applyImage(stored, shownImage, shownFile);
    label->SetLabel(stored.m_textDesc);
    syncPanes();
    if (refresh)
        UpdateLayout();
}

void bcStatusBar::applyImage(StatusTextDesc& stored, BitmapCanvasWidgetBase* shown, const wxString& shownFile)
{
    // A descriptor read back with GetStatus names the image the field shows and has its text already
    // moved behind it: it keeps that image and place.
    if (shown && stored.m_widget == shown && stored.m_iconFile == shownFile && !shownFile.empty())
        return;
    // Otherwise the field shows at most the descriptor's image.
    delete shown;
    // A widget pointer that came in with the descriptor is not taken over: it may be the one just
    // deleted, or belong to another field.
    stored.m_widget = nullptr;
    if (stored.m_iconFile.empty())
        return;

    wxImage image;
    if (wxFileName::FileExists(stored.m_iconFile))
        image.LoadFile(stored.m_iconFile, wxBITMAP_TYPE_ANY);
    // A missing or undecodable file shows the missing-image art in its place.
    if (!image.IsOk())
    {
        image = wxArtProvider::GetBitmap(wxART_MISSING_IMAGE, wxART_OTHER, wxSize(16, 16)).ConvertToImage();
        // An art provider may return another size than the one asked for, so the picture is
        // brought to 16 x 16.
        if (image.IsOk() && image.GetSize() != wxSize(16, 16))
            image.Rescale(16, 16, wxIMAGE_QUALITY_BICUBIC);
    }
    // With no picture at all the field shows its text alone, not shifted.
    if (!image.IsOk())
        return;
    stored.m_widget = new bcStaticBitmap(this, -1, image, wxPoint(2, 2), wxDefaultSize, 0);
    stored.m_widgetX = 1;
    stored.m_widgetY = 3;
    // An image 16 wide moves a text from x 4 to 20. The stored descriptor keeps the 20, so
    // handling the same image again without the early return above would give 36.
    stored.m_textDesc.m_position.x += image.GetWidth();
}

void bcStatusBar::syncPanes()
{
    // The framework's own panes only mirror the count and the texts, so that texts set through the
    // framework (a frame's SetStatusText) reach DoUpdateStatusText and are compared right.
    const size_t count = m_descs.size();
    // The pane count follows the number of descriptors, growing or shrinking as needed.
    while (m_panes.GetCount() < count)
        m_panes.Add(wxStatusBarPane());
    if (m_panes.GetCount() > count)
        m_panes.RemoveAt(count, m_panes.GetCount() - count);
    for (const auto& entry : m_descs)
    {
        // Field numbers need not be contiguous: fields 0 and 5 make two panes, and 5 has none to
        // write to.
        if (entry.first >= 0 && size_t(entry.first) < count)
            m_panes[entry.first].SetText(entry.second.m_textDesc.m_text);
    }
}

void bcStatusBar::SetStatuses(const StatusTextDescObjArray& descs)
{
    // The layout waits until all descriptors are stored, since one field's width can change the
    // share of the others.
    for (const StatusTextDesc& desc : descs)
        SetStatus(desc, false);
    UpdateLayout();
}

StatusTextDesc bcStatusBar::GetStatus(unsigned field) const
{
    const auto found = m_descs.find(int(field));
    return found == m_descs.end() ? DefaultStatusTextDesc : found->second;
}

StatusTextDesc& bcStatusBar::GetStatus(unsigned field)
{
    const auto found = m_descs.find(int(field));
    if (found != m_descs.end())
        return found->second;
    // A caller may change what it gets; the shared default must stay as it is.
    m_unknownField = DefaultStatusTextDesc;
    // This reference is reset at each call for an unknown field, and changes made through it reach
    // no field.
    return m_unknownField;
}

void bcStatusBar::SetStatusText(const wxString& text, int number)
{
    bcLabel* label = labelOf(number);
    const auto found = m_descs.find(number);
    if (label && found != m_descs.end())
    {
        StatusTextDesc& stored = found->second;
        // An unchanged text returns before anything is posted or redrawn.
        if (stored.m_textDesc.m_text == text)
            return;
        // The event needs the descriptor as it was, so it is copied before the text is replaced.
        const StatusTextDesc old = stored;
        stored.m_textDesc.m_text = text;
        if (m_notify & bcSB_NOTIFY_CHANGE)
            postChange(stored, old);
        if (number >= 0 && size_t(number) < m_panes.GetCount())
            m_panes[number].SetText(text);
        label->SetLabel(stored.m_textDesc);
        return;
    }
    // A number without a field creates one from the default descriptor, which also lays the bar
    // out again.
    StatusTextDesc desc = DefaultStatusTextDesc;
    desc.m_id = number;
    desc.m_textDesc.m_text = text;
    SetStatus(desc, true);
}

void bcStatusBar::DoUpdateStatusText(int number)
{
    // The pane already holds the new text here; SetStatusText compares it with the descriptor's,
    // which is still the old one.
    if (number >= 0 && size_t(number) < m_panes.GetCount())
        SetStatusText(m_panes[number].GetText(), number);
}

wxString bcStatusBar::GetStatusText(int number) const
{
    const bcLabel* label = labelOf(number);
    return label ? label->GetLabel(0) : wxString();
}

void bcStatusBar::SetStatusWidths(int n, const int widths[])
{
    wxArrayInt values;
    // A null pointer leaves the list empty; the call then changes no width and only repeats the
    // layout.
    if (widths)
    {
        for (int i = 0; i < n; ++i)
            values.Add(widths[i]);
    }
    SetStatusWidths(values);
}

void bcStatusBar::SetStatusWidths(const wxArrayInt& widths)
{
    for (size_t i = 0; i < widths.size(); ++i)
    {
        const auto found = m_descs.find(int(i));
        if (found != m_descs.end())
        {
            // A width matters to the layout alone, so an existing field is patched in place and
            // keeps its label and image.
            found->second.m_width = widths[i];
            continue;
        }
        StatusTextDesc desc = DefaultStatusTextDesc;
        desc.m_id = int(i);
        desc.m_width = widths[i];
        SetStatus(desc, false);
    }
    UpdateLayout();
}

void bcStatusBar::SetFieldsCount(int number, const int* widths)
{
    wxArrayInt values;
    if (widths)
    {
        for (int i = 0; i < number; ++i)
            values.Add(widths[i]);
    }
    SetFieldsCount(number, values);
}

void bcStatusBar::SetFieldsCount(int number, const wxArrayInt& widths)
{
    if (number < 1)
        return;
    for (int i = 0; i < number; ++i)
    {
        // Each field starts again from the default descriptor, so its former text, image and style
        // are replaced. Missing widths become 0: three fields with the one width 100 get 100, 0
        // and 0.
        StatusTextDesc desc = DefaultStatusTextDesc;
        desc.m_id = i;
        desc.m_width = size_t(i) < widths.size() ? widths[i] : 0;
        SetStatus(desc, false);
    }
    UpdateLayout();
}

void bcStatusBar::SetStatusStyles(int n, const int styles[])
{
    wxArrayInt values;
    if (styles)
    {
        for (int i = 0; i < n; ++i)
            values.Add(styles[i]);
    }
    SetStatusStyles(values);
}

void bcStatusBar::SetStatusStyles(const wxArrayInt& styles)
{
    // An entry whose field does not exist is skipped, unlike in SetStatusWidths, which creates the
    // field.
    for (size_t i = 0; i < styles.size(); ++i)
        SetStatusStyle(unsigned(i), styles[i], false);
    UpdateLayout();
}

void bcStatusBar::SetStatusStyle(unsigned field, long style, bool refresh)
{
    const auto found = m_descs.find(int(field));
    if (found == m_descs.end() || !labelOf(int(field)) || found->second.m_style == style)
        return;
    found->second.m_style = int(style);
    // SetStatus writes to the very entry found here; the copy keeps its source apart from its
    // target.
    const StatusTextDesc stored = found->second;
    SetStatus(stored, refresh);
}

void bcStatusBar::RefreshText(unsigned field)
{
    if (bcLabel* label = labelOf(int(field)))
        label->Refresh(true);
}

bool bcStatusBar::GetFieldRect(int i, wxRect& rect) const
{
    const bcLabel* label = labelOf(i);
    if (!label)
        return false;
    rect = label->GetRect();
    return true;
}

void bcStatusBar::UpdateLayout()
{
    const wxSize client = GetClientSize();
    int fixed = 0;
    int weights = 0;
    int highest = -1;
    for (const auto& entry : m_descs)
    {
        // A positive width is in pixels, 0 is one share of the remaining room, and a negative
        // width is that many shares: -2 counts twice as much as 0.
        const int width = entry.second.m_width;
        if (width > 0)
            fixed += width;
        else
            weights += width == 0 ? 1 : -width;
        highest = std::max(highest, entry.first);
    }
    // A bar 400 wide with widths 100, 0 and -2 has 400 - 100 - 8 = 292 to share among 3. The
    // fields become 100, 98 and, as the last takes all that is left from x 202, 198.
    const int available = std::max(0, client.x - fixed - (kGap * int(m_descs.size()) + kGap));

    int x = 0;
    // Going by number gives the order from left to right; a number without a field is skipped and
    // leaves no gap.
    for (int i = 0; i <= highest; ++i)
    {
        const auto found = m_descs.find(i);
        bcLabel* label = labelOf(i);
        if (found == m_descs.end() || !label)
            continue;
        const StatusTextDesc& desc = found->second;
        int width;
        if (i == highest)
            // Fixed widths wider than the bar leave nothing for the last field, never less.
            width = std::max(0, client.x - x);
        else if (desc.m_width > 0)
            width = desc.m_width;
        else
        {
            const int weight = desc.m_width == 0 ? 1 : -desc.m_width;
            // The divisor cannot be 0, because this field itself added at least 1 to the weights.
            // Rounding up is made good by the last field.
            width = int(std::ceil(double(weight) / weights * available));
        }
        label->SetSizeAndPos(wxPoint(x, kGap), wxRealSize(width, client.y - kGap));
        // The image does not move with the label, so it is placed separately. A field without one
        // gives null from the cast and is passed over.
        if (auto* image = dynamic_cast<BitmapCanvasWidgetBase*>(desc.m_widget))
            image->SetPosition(wxPoint(x + desc.m_widgetX, desc.m_widgetY));
        x += width + kGap;
    }
}

bool bcStatusBar::ShowsWhole(int number) const
{
    bcLabel* label = labelOf(number);
    return label && label->ShowsTextWhole();
}

int bcStatusBar::FindLabelPosById(int id) const
{
    for (const auto& entry : m_labels)
    {
        // The id is the label's own, not the field number; -1 says that no label has it.
        if (entry.second->GetPropLong(BCW_ID, 0) == id)
            return entry.first;
    }
    return -1;
}

void bcStatusBar::OnSize(wxSizeEvent& event)
{
    UpdateLayout();
}

void bcStatusBar::OnPaint(wxPaintEvent& event)
{
    // A paint handler must create a paint DC, and the buffered one shows background and widgets in
    // one go, without flicker.
    wxBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(GetBackgroundColour(), wxBRUSHSTYLE_SOLID));
    dc.Clear();
    PaintWidgets(dc);
}

void bcStatusBar::postLabelEvent(wxMouseEvent& event, wxEventType type, bool down, bool entered)
{
    // The event's id was set to the label's by the binding made in SetStatus, which is how the
    // field is found again.
    const int field = FindLabelPosById(event.GetId());
    const auto found = m_descs.find(field);
    if (field < 0 || found == m_descs.end())
        return;
    StatusBarEvent notice(found->second, type);
    // Press and release share one event type, as do enter and leave; these two flags tell them
    // apart.
    notice.SetIsClickDown(down);
    notice.SetIsEntered(entered);
    AddPendingEvent(notice);
}

void bcStatusBar::OnLabelUp(wxMouseEvent& event)
{
    postLabelEvent(event, wxEVT_STATUSBAR_CLICK, false, false);
}

void bcStatusBar::OnLabelDown(wxMouseEvent& event)
{
    postLabelEvent(event, wxEVT_STATUSBAR_CLICK, true, false);
}

void bcStatusBar::OnLabelEnter(wxMouseEvent& event)
{
    postLabelEvent(event, wxEVT_STATUSBAR_HOVER, false, true);
}

void bcStatusBar::OnLabelLeave(wxMouseEvent& event)
{
    postLabelEvent(event, wxEVT_STATUSBAR_HOVER, false, false);
}
