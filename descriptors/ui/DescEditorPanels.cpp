// The lane, symbol and node-editor panels of the descriptor editor.
#include "descriptors/ui/MVG_DescEditor.h"

#include "common/DirHelper.h"
#include "common/EditorEvents.h"
#include "common/Logger.h"
#include "common/TextChars.h"
#include "common/ui/ProgramIcon.h"
#include "controls/ColorSetupPanel.h"
#include "controls/ControlNullEx.h"
#include "descriptors/MultiGraphDescManager.h"
#include "descriptors/MultiValueGraphException.h"
#include "descriptors/ui/DescEditorPrompter.h"
#include "descriptors/ui/MVG_SymbolChoosers.h"
#include "drawing/DrawHelper.h"
#include "widgets/GaugeProperties.h"
#include "widgets/QUORGaugeDesc.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/filename.h>
#include <wx/gbsizer.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

namespace {

// Menu ids start above the stock ids so the two cannot collide. A lane adds its command code to
// this base when it builds a menu and subtracts the base again in the menu handler.
constexpr int kMenuBase = wxID_HIGHEST + 700;

wxString PanelText(const wxVariantHash& bag, const wxString& key)
{
    const auto it = bag.find(key);
    return it == bag.end() || it->second.IsNull() ? wxString() : it->second.MakeString();
}

// Accepts a colour variant or a colour text. Null gives an invalid colour, so callers must test
// IsOk before using the result.
wxColour ColourOf(const wxVariant& value)
{
    if (value.IsNull())
        return wxColour();
    if (value.GetType() == "wxColour")
    {
        wxColour colour;
        // With wxColour the same operator works both ways: here it reads the colour out of the
        // variant, while a variant on the left takes the colour in.
        colour << value;
        return colour;
    }
    return DrawHelper::ParseExtColorStr(value.MakeString());
}

/// A field's value as its form control shows it; "" (the null look) when the entry lacks it.
wxString ShownValue(const wxVariantHash& entry, const GUIDescStructItem& field)
{
    const auto it = entry.find(field.name);
    if (it == entry.end() || it->second.IsNull())
        return wxString();
    if (field.type == GUIDESC_COLOUR)
    {
        // A text that does not parse as a colour is shown as it is stored, so the user can still
        // see and correct it.
        const wxColour colour = ColourOf(it->second);
        return colour.IsOk() ? DrawHelper::GetColorAsString(colour, wxC2S_HTML_SYNTAX)
                             : it->second.MakeString();
    }
    // Doubles are written with a decimal point whatever the locale, so 0.5 never shows as "0,5".
    if (field.type == GUIDESC_NUMBER && it->second.GetType() == "double")
        return wxString::FromCDouble(it->second.GetDouble());
    return it->second.MakeString();
}

// Refits a window to its sizer after something in it was shown, hidden or relabelled. Top-level
// children, such as a lane's node editor, are left out because they take no part in this layout.
void Relayout(wxWindow* window)
{
    if (!window || !window->GetSizer())
        return;
    // Controls created hidden report a best size that GTK exceeds once they are shown.
    for (wxWindow* child : window->GetChildren())
        if (!child->IsTopLevel())
            child->InvalidateBestSize();
    window->InvalidateBestSize();
    // SetSizeHints below leaves a minimum size behind. Without dropping the one from the previous
    // pass, a window could grow when a form opens but not shrink when it closes.
    window->SetMinSize(wxDefaultSize);
    window->GetSizer()->Layout();
    window->GetSizer()->Fit(window);
    window->GetSizer()->SetSizeHints(window);
    window->Refresh();
}

// Gives null for a missing, null or differently typed entry. It cannot tell whether the window
// still exists, so the panels erase their own entries when they are removed or destroyed.
wxWindow* StatePointer(const wxVariantHash& state, const char* key)
{
    const auto it = state.find(key);
    if (it == state.end() || it->second.IsNull() || it->second.GetType() != "void*")
        return nullptr;
    return static_cast<wxWindow*>(it->second.GetVoidPtr());
}

/// Moves a window to another place of its parent's sizer, keeping the item's settings.
bool MoveInSizer(wxWindow* window, int from, int to)
{
    wxSizer* sizer = window->GetParent() ? window->GetParent()->GetSizer() : nullptr;
    if (!sizer || from < 0)
        return false;
    // The settings are read before Detach, which deletes the sizer item but not the window. `to`
    // counts places after the detaching: in A B C D, moving 1 to 2 leaves A C D, and inserting at
    // 2 gives A C B D.
    wxSizerItem* item = sizer->GetItem(static_cast<size_t>(from));
    const int proportion = item->GetProportion();
    const int flags = item->GetFlag();
    const int border = item->GetBorder();
    sizer->Detach(static_cast<size_t>(from));
    sizer->Insert(static_cast<size_t>(to), window, proportion, flags, border);
    sizer->Layout();
    window->GetParent()->Refresh();
    return true;
}

/// Queues a change for the editor frame, which also gets it when the reporting panel is gone by then.
void PostChange(wxWindow* from, int flags)
{
    // The pending queue keeps a copy of the event, so the local one may go out of scope. In this
    // file the flag is 1 for a changed symbol name and 2 for changes to symbols, nodes or node
    // properties.
    if (wxWindow* top = wxGetTopLevelParent(from))
    {
        wxCommandEvent event(EditorValueChangedEvent, 0);
        event.SetInt(flags);
        top->GetEventHandler()->AddPendingEvent(event);
    }
}

// Counts all items, spacers and nested sizers included, so the index fits the sizer's own calls.
// Gives -1 when there is no sizer or the window is not in it.
int IndexInSizer(wxWindow* window)
{
    wxSizer* sizer = window->GetParent() ? window->GetParent()->GetSizer() : nullptr;
    if (!sizer)
        return -1;
    const wxSizerItemList& items = sizer->GetChildren();
    int i = 0;
    for (const wxSizerItem* item : items)
    {
        if (item->GetWindow() == window)
            return i;
        ++i;
    }
    return -1;
}

/// Moves a window one place within the items of its parent's sizer that lie after `lead` and before
/// `trail` other items, the first one moved back becoming the last and the last one moved on the first.
bool RotateInSizer(wxWindow* window, bool back, int lead, int trail)
{
    wxSizer* sizer = window->GetParent() ? window->GetParent()->GetSizer() : nullptr;
    if (!sizer)
        return false;
    // Example for a lane with three symbols: five items with one before and one after make first 1
    // and last 3. Moving back takes 2 to 1 and wraps 1 to 3; moving on wraps 3 to 1.
    const int first = lead;
    const int last = static_cast<int>(sizer->GetItemCount()) - 1 - trail;
    const int i = IndexInSizer(window);
    // Also turns away the -1 of a window that is not in the sizer.
    if (i < first || i > last)
        return false;
    const int to = back ? (i == first ? last : i - 1) : (i == last ? first : i + 1);
    return MoveInSizer(window, i, to);
}

} // namespace

// An empty file name asks for the text button straight away. The parent window owns the button.
wxButton* MVG_Button(wxWindow* parent, const wxString& file, const wxString& label, const wxString& name,
                     wxWindowID id)
{
    // The icons folder may lack the picture: then the button says what it does in a glyph.
    const bool hasPicture =
        !file.empty() && wxFileName::FileExists(DirHelper::GetPath(DH_ICONS, true) + file);
    // The bitmap is requested only for a file that exists; a picture that still fails to load
    // falls through to the text button.
    const wxBitmap bitmap = hasPicture ? DrawHelper::GetBitmap(file) : wxBitmap();
    wxButton* button = nullptr;
    if (bitmap.IsOk())
        button = new wxBitmapButton(parent, id, bitmap);
    else
        button = new wxButton(parent, id, label, wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    button->SetName(name);
    return button;
}

// ---- SymbolPanel ----

SymbolPanel::SymbolPanel(wxWindow* parent, int id, long nodeId, long entryId, MVG_DescManager* model)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE),
      m_nodeId(nodeId), m_entryId(entryId), m_model(model)
{
}

// Runs after RemoveThis as well as when the lane destroys its children. Only in the second case
// does the lane still list the panel, hence the m_removed test.
SymbolPanel::~SymbolPanel()
{
    // The editor state must not keep pointing at a freed panel.
    if (StatePointer(m_model->m_state, "lastShowedSymbolItem") == this)
        m_model->m_state.erase("lastShowedSymbolItem");
    if (!m_removed)
        if (auto* lane = dynamic_cast<NodePanel*>(GetParent()))
            lane->RemoveSymbolPanel(m_entryId);
}

// Looks the entry up by its ids on each call instead of keeping a pointer, which adding or
// removing entries could leave dangling. Null when the entry is gone.
wxVariantHash* SymbolPanel::Entry() const
{
    return m_model->FindSymbol(m_nodeId, m_entryId);
}

// Called through the lane once a save has replaced temporary ids; with the old ids Entry would
// look for an entry that no longer carries them.
void SymbolPanel::Rekey(long nodeId, long entryId)
{
    m_nodeId = nodeId;
    m_entryId = entryId;
}

// Falls back to the raw symbol name when there is no gauge store or it has no title for the name.
wxString SymbolPanel::TitleFor(const wxString& name) const
{
    wxString title;
    if (GaugeDescManager* descs = m_model->GaugeDescs())
        title = descs->GetGaugeSymbolTitle(name);
    return title.empty() ? name : title;
}

wxString SymbolPanel::Title() const
{
    return m_titleButton ? m_titleButton->GetLabel() : wxString();
}

// Fields that are hidden or of a type without a control have no binding, so callers must expect
// null.
GUIDescGUIItem* SymbolPanel::Binding(const wxString& name)
{
    for (GUIDescGUIItem& item : m_bindings)
        if (item.name == name)
            return &item;
    return nullptr;
}

// Call once after construction. Without an entry the panel stays empty and m_mainSizer stays null,
// which the show and hide methods test for.
void SymbolPanel::InitPanel()
{
    wxVariantHash* entry = Entry();
    if (!entry)
        return;
    m_symbolName = PanelText(*entry, "name");

    auto* header = new wxBoxSizer(wxHORIZONTAL);
    m_titleButton = new wxButton(this, wxID_ANY, TitleFor(m_symbolName));
    wxFont bold = m_titleButton->GetFont();
    bold.SetWeight(wxFONTWEIGHT_BOLD);
    m_titleButton->SetFont(bold);
    m_titleButton->SetName("title");
    header->Add(m_titleButton, 1, wxEXPAND | wxALL, 2);
    wxButton* remove = MVG_Button(this, "remove-16.png", TextChars::fromUtf8("\xE2\x9C\x95"), "remove");
    remove->SetToolTip("Remove symbol descriptor");
    header->Add(remove, 0, wxALL, 2);
    wxButton* copy = MVG_Button(this, "copy-16.png", "Copy", "copy");
    copy->SetToolTip("Copy");
    header->Add(copy, 0, wxALL, 2);
    m_titleButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Command(CMD_TITLE); });
    remove->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Command(CMD_REMOVE); });
    copy->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Command(CMD_COPY); });

    auto* form = new wxGridBagSizer(0, 0);
    // Counts only fields that got a control, so skipped ones leave no gap in the grid.
    int row = 0;
    const GUIDescStructItemArray& fields = m_model->Profiles()->m_descStruct;
    for (size_t f = 0; f < fields.GetCount(); ++f)
    {
        const GUIDescStructItem& field = fields[f];
        if (!field.visible)
            continue;
        wxWindow* control = nullptr;
        const wxString shown = ShownValue(*entry, field);
        switch (field.type)
        {
        case GUIDESC_SYMBOL_NAME: {
            auto* chooser = new MVG_SymbolChooserPanel(this, m_model->GaugeDescs());
            chooser->SetSymbol(entry);
            control = chooser;
            break;
        }
        case GUIDESC_SYMBOL_DESC: {
            auto* chooser = new MVG_SymbolDescChooserPanel(this, m_model);
            chooser->SetSymbol(entry);
            control = chooser;
            break;
        }
        case GUIDESC_COLOUR: {
            auto* colour = new ColorSetupPanel(this, shown, wxC2S_CSS_SYNTAX);
            colour->UseChooser(DescEditorPrompter::ColourChooser());
            control = colour;
            break;
        }
        case GUIDESC_NUMBER:
            control = new wxTextCtrlNullEx(this, wxID_ANY, shown, "NULL", wxDefaultPosition, wxDefaultSize, 0,
                                           wxTextValidator(wxFILTER_NUMERIC));
            break;
        case GUIDESC_TEXT:
            control = new wxTextCtrlNullEx(this, wxID_ANY, shown, "NULL");
            break;
        default:
            // Inside the switch this continues the field loop: an unsupported type gets no label,
            // binding or row.
            continue;
        }
        control->SetName(field.name);
        // GTK draws entries wider than the size they report before they are shown: room for the texts.
        control->SetMinSize(wxSize(180, -1));
        auto* label = new wxStaticText(this, wxID_ANY, field.title);
        wxFont labelFont = label->GetFont();
        labelFont.SetWeight(wxFONTWEIGHT_BOLD);
        label->SetFont(labelFont);
        label->SetToolTip(field.help);
        control->SetToolTip(field.help);
        // A chooser's label covers the panel: the tip goes on it too.
        if (auto* chooser = wxDynamicCast(control, wxPanelWithCtrlExBase))
            if (chooser->m_control)
                chooser->m_control->SetToolTip(field.help);
        form->Add(label, wxGBPosition(row, 0), wxDefaultSpan, wxALIGN_CENTER_VERTICAL | wxALL, 1);
        form->Add(control, wxGBPosition(row, 1), wxDefaultSpan, wxEXPAND | wxALL, 1);
        // Bindings follow the order of the rows shown, and ChooseColour takes an index into this
        // list, not into m_descStruct.
        m_bindings.emplace_back(field.name, field.type, control);
        ++row;
    }
    auto* moves = new wxBoxSizer(wxHORIZONTAL);
    wxButton* left = MVG_Button(this, wxString(), TextChars::fromUtf8("\xE2\x97\x80"), "left");
    left->SetToolTip("Move symbol to left");
    wxButton* right = MVG_Button(this, wxString(), TextChars::fromUtf8("\xE2\x96\xB6"), "right");
    right->SetToolTip("Move symbol to right");
    left->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Command(MVG_SYMBOL_LEFT); });
    right->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Command(MVG_SYMBOL_RIGHT); });
    moves->Add(left, 1, wxALL, 1);
    moves->Add(right, 1, wxALL, 1);
    form->Add(moves, wxGBPosition(row, 0), wxGBSpan(1, 3), wxEXPAND);
    // Column 1 holds the controls; with no field shown there is nothing in it to stretch.
    if (row > 0)
        form->AddGrowableCol(1);

    m_mainSizer = new wxBoxSizer(wxVERTICAL);
    m_mainSizer->Add(header, 0, wxEXPAND);
    m_mainSizer->Add(form, 0, wxEXPAND | wxALL, 5);
    // The form is item 1 and starts hidden, so the panel is first fitted to its header alone.
    // IsFormShown and ShowHide use the same index, so an item added before the form would break
    // them.
    m_mainSizer->Show(static_cast<size_t>(1), false);
    SetSizerAndFit(m_mainSizer);
}

void SymbolPanel::SetPanelString(const wxString& text)
{
    // An unchanged title stops here and saves the layout passes for panel, lane and frame.
    if (!m_titleButton || m_titleButton->GetLabel() == text)
        return;
    m_titleButton->SetLabel(text);
    Relayout(this);
    if (auto* lane = dynamic_cast<NodePanel*>(GetParent()))
        lane->RefreshPanel();
}

bool SymbolPanel::IsFormShown() const
{
    return m_mainSizer && m_mainSizer->IsShown(static_cast<size_t>(1));
}

// Flips the form and, when "isToggleSymbols" is set, closes the one opened before, so that opening
// forms one after another leaves a single one open.
void SymbolPanel::ShowHide()
{
    if (!m_mainSizer)
        return;
    const bool show = !IsFormShown();
    m_mainSizer->Show(static_cast<size_t>(1), show);
    Relayout(this);
    auto* lane = dynamic_cast<NodePanel*>(GetParent());
    wxVariantHash& state = m_model->m_state;
    const auto toggle = state.find("isToggleSymbols");
    if (toggle != state.end() && toggle->second.GetBool())
    {
        // The panel remembered last may be this one or may have been closed by its own title
        // button; neither needs closing.
        auto* last = dynamic_cast<SymbolPanel*>(StatePointer(state, "lastShowedSymbolItem"));
        if (last && last != this && last->IsFormShown())
        {
            last->m_mainSizer->Show(static_cast<size_t>(1), false);
            Relayout(last);
        }
        // Another lane has shrunk and must be refitted here; this panel's own lane is refitted
        // further down.
        auto* lastLane = dynamic_cast<NodePanel*>(StatePointer(state, "lastShowedNode"));
        if (lastLane && lastLane != lane)
            lastLane->RefreshPanel();
    }
    // Stored only now because the block above needs the previous values.
    if (lane)
        state["lastShowedNode"] = wxVariant(static_cast<void*>(lane));
    state["lastShowedSymbolItem"] = wxVariant(static_cast<void*>(this));
    if (lane)
        lane->RefreshPanel();
    // The form's controls take their shown sizes only once they are on the screen: fit again then.
    if (show)
        CallAfter([this] {
            // The call is queued on this panel, so it is dropped if the panel is destroyed first.
            Relayout(this);
            if (auto* node = dynamic_cast<NodePanel*>(GetParent()))
                node->RefreshPanel();
        });
}

void SymbolPanel::DropChangeEvent(int kind)
{
    PostChange(this, kind);
}

// Asks the user before a name already in use is taken. False means the choice was refused: the
// panel keeps its old name and no event goes out, so the caller must keep the old name too.
bool SymbolPanel::SetSymbolName(const wxString& name)
{
    MultiGraphDesc& desc = m_model->Desc();
    if (desc.FindBy(wxVariant(name), "name", wxVariant(m_entryId), "id"))
    {
        const int answer = DescEditorPrompter::Get().Ask(
            this, "The selected symbolname is alredy used.\nDo you really want to use for this item?",
            "Symbolname collision", wxYES_NO | wxICON_QUESTION);
        if (answer != wxYES)
            return false;
    }
    // Only the panel's own copy changes here; the entry in the profile is not written.
    m_symbolName = name;
    DropChangeEvent(1);
    return true;
}

// Moves only the window; Command has the model reorder its entries first. The two 1s stand for the
// left and right button groups that NodePanel::InitPanel puts around the symbols.
bool SymbolPanel::SlideTo(int direction)
{
    if (direction != MVG_SYMBOL_LEFT && direction != MVG_SYMBOL_RIGHT)
        return false;
    // The lane's sizer holds its own button groups before and after the symbol panels.
    if (!RotateInSizer(this, direction == MVG_SYMBOL_LEFT, 1, 1))
        return false;
    if (auto* lane = dynamic_cast<NodePanel*>(GetParent()))
        lane->RefreshPanel();
    return true;
}

void SymbolPanel::RemoveThis()
{
    wxWindow* parent = GetParent();
    if (!parent || !parent->GetSizer())
        return;
    // The click that removes the panel runs in one of its buttons: hide now, destroy afterwards.
    Hide();
    // Detaching takes the panel out of the layout without deleting it, so the lane can close the
    // gap at once.
    parent->GetSizer()->Detach(this);
    // Done now rather than left to the destructor, because another panel's ShowHide could run
    // before the queued Destroy.
    if (StatePointer(m_model->m_state, "lastShowedSymbolItem") == this)
        m_model->m_state.erase("lastShowedSymbolItem");
    // From here on Command ignores clicks still arriving, and the destructor leaves the lane's
    // list alone.
    m_removed = true;
    if (auto* lane = dynamic_cast<NodePanel*>(parent))
    {
        lane->RemoveSymbolPanel(m_entryId);
        lane->RefreshPanel();
    }
    CallAfter([this] { Destroy(); });
}

// An index out of range, or one whose control is not a colour field, does nothing.
void SymbolPanel::ChooseColour(size_t binding)
{
    if (binding >= m_bindings.size())
        return;
    // A user edit: the field turns modified and reports the change.
    if (auto* colour = wxDynamicCast(m_bindings[binding].control, ColorSetupPanel))
        colour->Choose();
}

// Every button of the panel ends up here. The model is changed first, and only when it agrees are
// the frame and the graph told and the panel moved or removed, so the windows stay in step with
// the profile.
void SymbolPanel::Command(int code)
{
    if (m_removed)
        return;
    switch (code)
    {
    case CMD_TITLE:
        ShowHide();
        return;
    case MVG_SYMBOL_LEFT:
    case MVG_SYMBOL_RIGHT: {
        wxVariantHash* entry = Entry();
        if (entry && m_model->SlideSymbolTo(*entry, code))
        {
            DropChangeEvent(2);
            m_model->RefreshTargetGraph();
            SlideTo(code);
        }
        return;
    }
    case CMD_REMOVE: {
        wxVariantHash* entry = Entry();
        // Passes a copy, because the entry itself lies in the storage the call removes it from.
        if (entry && m_model->RemoveSymbolDesc(wxVariantHash(*entry)))
        {
            DropChangeEvent(2);
            m_model->RefreshTargetGraph();
            RemoveThis();
        }
        return;
    }
    case CMD_COPY:
        // Stores a copy of the values in the model, so it can be pasted into any lane even after
        // this entry was edited or removed.
        if (wxVariantHash* entry = Entry())
            m_model->m_copiedSymbol = *entry;
        return;
    default:
        return;
    }
}

// ---- NodePanel ----

NodePanel::NodePanel(wxWindow* parent, int id, long nodeId, MVG_DescManager* model)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_RAISED),
      m_nodeId(nodeId), m_model(model)
{
    // The handler covers the whole range between these two codes, so a new menu command needs a
    // value inside it or its clicks will not arrive.
    Bind(
        wxEVT_MENU, [this](wxCommandEvent& event) { Command(event.GetId() - kMenuBase); },
        kMenuBase + CMD_PASTE, kMenuBase + CMD_APPEND_SYMBOL);
    Bind(wxEVT_RIGHT_DOWN, &NodePanel::OnRightClick, this);
}

NodePanel::~NodePanel()
{
    if (StatePointer(m_model->m_state, "lastShowedNode") == this)
        m_model->m_state.erase("lastShowedNode");
    // The symbol panels and the node editor go while the lane is still whole.
    m_removed = true;
    // The base class would destroy the children too, but only when this object is no longer a
    // NodePanel. The symbol panels and the node editor call back into the lane from their
    // destructors, so they have to go here.
    DestroyChildren();
    m_symbolPanels.clear();
    // The cast gives null once the frame's own destructor has finished. The pointer comparison
    // keeps a lane from dropping an entry that stands for another panel.
    if (auto* frame = dynamic_cast<MVG_DescEditor*>(GetParent()))
    {
        const auto it = frame->NodePanels().find(m_nodeId);
        if (it != frame->NodePanels().end() && it->second == this)
            frame->RemoveNodePanel(m_nodeId);
    }
}

MultiGraphDescNode* NodePanel::Node() const
{
    return m_model->FindNode(m_nodeId);
}

// With symbolId 0 a panel is made for every entry of the node, otherwise only for the entry with
// that id. The sizer ends up as left buttons, symbol panels, right buttons, an order that
// AddSymbol and SymbolPanel::SlideTo count on.
void NodePanel::InitPanel(long symbolId)
{
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    auto* left = new wxBoxSizer(wxHORIZONTAL);
    wxButton* up = MVG_Button(this, wxString(), TextChars::fromUtf8("\xE2\x96\xB2"), "up");
    up->SetToolTip("Move node to up");
    wxButton* down = MVG_Button(this, wxString(), TextChars::fromUtf8("\xE2\x96\xBC"), "down");
    down->SetToolTip("Move node to down");
    wxButton* edit = MVG_Button(this, "edit-16.png", "Edit", "edit");
    edit->SetToolTip("Open Node edtior dialog");
    left->Add(up, 0, wxALL | wxALIGN_CENTER_VERTICAL, 2);
    left->Add(down, 0, wxALL | wxALIGN_CENTER_VERTICAL, 2);
    left->Add(edit, 0, wxALL | wxALIGN_CENTER_VERTICAL, 2);
    sizer->Add(left, 0, wxEXPAND | wxALL, 2);
    SetSizer(sizer);

    // Ids are collected first, so no panel is built while the node's entries are being walked.
    std::vector<long> entries;
    if (MultiGraphDescNode* node = Node())
        for (const wxVariantHash& entry : node->m_symbols)
        {
            const long id = MVG_LongOf(entry, "id");
            if (symbolId == 0 || id == symbolId)
                entries.push_back(id);
        }
    for (long id : entries)
    {
        auto* panel = new SymbolPanel(this, wxID_ANY, m_nodeId, id, m_model);
        panel->InitPanel();
        m_symbolPanels[id] = panel;
        sizer->Add(panel, 0, wxALL, 2);
    }

    auto* right = new wxBoxSizer(wxHORIZONTAL);
    // The spacer takes up the spare width and keeps these buttons at the lane's right edge.
    right->AddStretchSpacer(1);
    wxButton* add = MVG_Button(this, "add-16.png", "+", "add");
    wxButton* remove = MVG_Button(this, "remove-16.png", TextChars::fromUtf8("\xE2\x9C\x95"), "remove");
    remove->SetToolTip("Remove node (and all symbols on this node)");
    right->Add(add, 0, wxALL | wxALIGN_CENTER_VERTICAL, 2);
    right->Add(remove, 0, wxALL | wxALIGN_CENTER_VERTICAL, 2);
    sizer->Add(right, 1, wxEXPAND, 0);

    up->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Command(CMD_UP); });
    down->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Command(CMD_DOWN); });
    edit->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Command(CMD_EDIT); });
    add->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Command(CMD_ADD_MENU); });
    remove->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Command(CMD_REMOVE); });
    sizer->Fit(this);
    sizer->SetSizeHints(this);
}

// The caller owns the menu, which in turn owns its submenu. The add button leaves out the remove
// item; the right-click menu has it.
wxMenu* NodePanel::BuildMenu(bool withRemove)
{
    auto* menu = new wxMenu;
    menu->Append(kMenuBase + CMD_PASTE, "Paste symbol desc to new symbol");
    menu->Append(kMenuBase + CMD_APPEND_SYMBOL, "Append an empty symbol panel");
    menu->AppendSeparator();
    auto* insert = new wxMenu;
    insert->Append(kMenuBase + CMD_INSERT_AFTER, "After the current node");
    insert->Append(kMenuBase + CMD_INSERT_BEFORE, "Before the current node");
    menu->AppendSubMenu(insert, "Insert new empty node...");
    if (withRemove)
        menu->Append(kMenuBase + CMD_REMOVE_MENU, "Remove node (and all symbols on this node)");
    // Greyed out until a symbol has been copied.
    menu->Enable(kMenuBase + CMD_PASTE, !m_model->m_copiedSymbol.empty());
    return menu;
}

void NodePanel::OnRightClick(wxMouseEvent&)
{
    // PopupMenu does not take ownership and returns once the menu is closed, so the menu can be
    // freed at the end of the scope.
    std::unique_ptr<wxMenu> menu(BuildMenu(true));
    PopupMenu(menu.get());
}

// The sizer gives the order on screen. m_symbolPanels is sorted by id and does not change when a
// panel slides. Button groups and spacers have no window and drop out at the cast.
std::vector<SymbolPanel*> NodePanel::OrderedSymbolPanels() const
{
    std::vector<SymbolPanel*> panels;
    if (!GetSizer())
        return panels;
    for (const wxSizerItem* item : GetSizer()->GetChildren())
        if (auto* panel = dynamic_cast<SymbolPanel*>(item->GetWindow()))
            panels.push_back(panel);
    return panels;
}

// Swaps temporary ids for row ids after a save. With -3 to 40 and -4 to 77, lane -3 holding panels
// -4 and 12 becomes lane 40 holding 77 and 12.
void NodePanel::Rekey(const std::map<int, int>& ids)
{
    const auto node = ids.find(static_cast<int>(m_nodeId));
    if (node != ids.end())
        m_nodeId = node->second;
    // The keys of a map cannot be changed in place, so a new one is filled and then swapped in.
    std::map<long, SymbolPanel*> panels;
    for (auto& [id, panel] : m_symbolPanels)
    {
        const auto entry = ids.find(static_cast<int>(id));
        // Only negative ids are temporary; a row id stays as it is even if the map happens to
        // contain it.
        const long newId = entry != ids.end() && id < 0 ? entry->second : id;
        panel->Rekey(m_nodeId, newId);
        panels[newId] = panel;
    }
    m_symbolPanels = std::move(panels);
}

void NodePanel::DropChangeEvent(int flags)
{
    PostChange(this, flags);
}

// The lane goes first, because the frame's fit depends on the lane's new size.
void NodePanel::RefreshPanel()
{
    Relayout(this);
    Relayout(GetParent());
}

// Only forgets the panel; destroying the window is left to others.
void NodePanel::RemoveSymbolPanel(long entryId)
{
    m_symbolPanels.erase(entryId);
}

SymbolPanel* NodePanel::AddSymbol(long entryId)
{
    if (!GetSizer())
        return nullptr;
    auto* panel = new SymbolPanel(this, wxID_ANY, m_nodeId, entryId, m_model);
    panel->InitPanel();
    m_symbolPanels[entryId] = panel;
    // Inserts before the right button group, the last item: with two symbols there are four items,
    // so the panel goes to 3 and the group moves to 4.
    GetSizer()->Insert(GetSizer()->GetItemCount() - 1, panel, 0, wxALL, 2);
    RefreshPanel();
    return panel;
}

// Moves only the window, after the model has moved the node. With three lanes the frame's sizer
// has five items, so lanes occupy 0 to 2, and moving the top one up takes it to 2.
bool NodePanel::SlideTo(int direction)
{
    if (direction != MVG_NODE_UP && direction != MVG_NODE_DOWN)
        return false;
    // The frame's sizer holds a spacer and the button row after the lanes.
    return RotateInSizer(this, direction == MVG_NODE_UP, 0, 2);
}

void NodePanel::RemoveThis()
{
    wxWindow* parent = GetParent();
    if (!parent || !parent->GetSizer())
        return;
    // The click that removes the lane runs in one of its buttons: hide now, destroy afterwards.
    Hide();
    parent->GetSizer()->Detach(this);
    if (StatePointer(m_model->m_state, "lastShowedNode") == this)
        m_model->m_state.erase("lastShowedNode");
    // Taken off the frame's list at once, so the frame does not reach a lane that is only waiting
    // to be destroyed.
    if (auto* frame = dynamic_cast<MVG_DescEditor*>(parent))
        frame->RemoveNodePanel(m_nodeId);
    // The editor is a top-level window of its own and would stay on screen when the lane hides. It
    // is destroyed later as the lane's child.
    if (m_nodeEditor)
        m_nodeEditor->Hide();
    m_removed = true;
    // The lane is detached by now, so only the parent needs a new layout.
    Relayout(parent);
    CallAfter([this] { Destroy(); });
}

// Adds a copy of the symbol to the node and then its panel. limitText must hold exactly one %i,
// filled with 4, and is appended to the exception's text.
void NodePanel::AddWithSymbol(const wxVariantHash& symbol, const char* limitText)
{
    wxVariantHash* entry = nullptr;
    try
    {
        entry = m_model->AddSymbol(m_nodeId, symbol);
    }
    catch (const MultiValueGraphException& e)
    {
        // The limit ends here as a message box: no panel is added, no event sent and the graph is
        // not refreshed.
        DescEditorPrompter::Get().Ask(this, e.getErrorCodeAsString() + wxString::Format(limitText, 4),
                                      wxMessageBoxCaptionStr, wxOK | wxCENTRE);
        return;
    }
    if (!entry)
        return;
    // The id is copied out before the graph and the frame are told, so the entry pointer is not
    // needed afterwards.
    const long id = MVG_LongOf(*entry, "id");
    m_model->RefreshTargetGraph();
    DropChangeEvent(2);
    AddSymbol(id);
}

// A lane has at most one editor; asking again brings the open one to the front. The editor reports
// its closing through NodeEditorClosed.
NodeEditPanel* NodePanel::OpenNodeEditor()
{
    if (m_nodeEditor)
    {
        m_nodeEditor->Raise();
        m_nodeEditor->SetFocus();
        return m_nodeEditor;
    }
    m_nodeEditor = new NodeEditPanel(this, m_model);
    m_nodeEditor->Show();
    return m_nodeEditor;
}

// Takes commands from the lane's buttons, its menus and the node editor. As in SymbolPanel, the
// model decides first and the windows follow only when it reports success.
void NodePanel::Command(int code)
{
    // A removed lane lives on until its queued Destroy, and clicks may still arrive in between.
    if (m_removed)
        return;
    switch (code)
    {
    case CMD_UP:
    case CMD_DOWN: {
        const int direction = code == CMD_UP ? MVG_NODE_UP : MVG_NODE_DOWN;
        if (m_model->SlideNodeTo(m_nodeId, direction))
        {
            m_model->RefreshTargetGraph();
            DropChangeEvent(2);
            SlideTo(direction);
        }
        return;
    }
    case CMD_ADD_MENU: {
        std::unique_ptr<wxMenu> menu(BuildMenu(false));
        PopupMenu(menu.get());
        return;
    }
    case CMD_EDIT:
        OpenNodeEditor();
        return;
    case CMD_REMOVE:
    case CMD_REMOVE_MENU:
        if (m_model->RemoveNode(m_nodeId))
        {
            m_model->RefreshTargetGraph();
            DropChangeEvent(2);
            RemoveThis();
        }
        return;
    case CMD_PASTE:
        if (!m_model->m_copiedSymbol.empty())
            AddWithSymbol(m_model->m_copiedSymbol, "\nMaximum %i symbol / node. (excepts flags)");
        return;
    case CMD_APPEND_SYMBOL: {
        wxVariantHash symbol;
        // Starting with a name not yet used spares the user the collision question.
        symbol["name"] = m_model->GetUnusedSymbolname();
        wxVariant black;
        // Here the operator stores the colour in the variant; it is opaque black.
        black << wxColour(0, 0, 0, 255);
        symbol["color"] = black;
        AddWithSymbol(symbol, "\nMaximum %i symbol / node. (excepts flags)");
        return;
    }
    case CMD_INSERT_AFTER:
    case CMD_INSERT_BEFORE: {
        const int position = code == CMD_INSERT_AFTER ? MVG_INSERT_AFTER : MVG_INSERT_BEFORE;
        MultiGraphDescNode* node = m_model->InsertNode(m_nodeId, position);
        if (!node)
            return;
        // The new node has its own id, which the frame needs to build a lane next to this one.
        const long id = MVG_LongOf(node->m_props, "id");
        m_model->RefreshTargetGraph();
        DropChangeEvent(2);
        if (auto* frame = dynamic_cast<MVG_DescEditor*>(GetParent()))
            frame->InsertNode(id, position, this);
        return;
    }
    default:
        return;
    }
}

// ---- NodeEditPanel ----

NodeEditPanel::NodeEditPanel(NodePanel* lane, MVG_DescManager* model)
    : wxFrame(lane, wxID_ANY, "Node editor"), m_nodePanel(lane), m_model(model)
{
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    setProgramIcon(this);
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    grid->AddGrowableCol(1);
    // The node may be gone; the form then opens with an empty title and ratio 0.
    MultiGraphDescNode* node = lane->Node();
    const wxString title = node ? PanelText(node->m_props, "title") : wxString();
    double ratio = 0;
    if (node)
    {
        const auto it = node->m_props.find("flagdisplayratio");
        if (it != node->m_props.end() && !it->second.IsNull())
            it->second.Convert(&ratio);
    }
    auto label = [this, grid](const wxString& text) {
        grid->Add(new wxStaticText(this, wxID_ANY, text), 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    };
    label("Node title");
    m_titleCtrl = new wxTextCtrl(this, wxID_ANY, title);
    grid->Add(m_titleCtrl, 0, wxEXPAND | wxALL, 5);
    label("Flag display ratio");
    m_ratioCtrl = new wxTextCtrl(this, wxID_ANY, wxString::Format("%0.2f", ratio), wxDefaultPosition,
                                 wxDefaultSize, 0, wxTextValidator(wxFILTER_NUMERIC));
    // Replaces the first text, formatted by the program's locale, with one that uses a decimal
    // point, the form Apply reads back. ChangeValue sends no text event, so this does not count as
    // an edit.
    m_ratioCtrl->ChangeValue(wxString::FromCDouble(ratio, 2));
    grid->Add(m_ratioCtrl, 0, wxEXPAND | wxALL, 5);
    auto command = [this, grid, &label](const wxString& text, const wxString& file, const wxString& glyph,
                                        int code) {
        label(text);
        wxButton* button = MVG_Button(this, file, glyph, wxString());
        grid->Add(button, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
        // Captures only the window and the code, since the helper's other captures are gone after
        // the constructor. m_nodePanel is null once the editor has been closed.
        button->Bind(wxEVT_BUTTON, [this, code](wxCommandEvent&) {
            if (m_nodePanel)
                m_nodePanel->Command(code);
        });
    };
    command("Move up this node", wxString(), TextChars::fromUtf8("\xE2\x96\xB2"), NodePanel::CMD_UP);
    command("Move down this node", wxString(), TextChars::fromUtf8("\xE2\x96\xBC"), NodePanel::CMD_DOWN);
    // Removing the lane also removes this editor, but only through a queued Destroy, so the click
    // handler returns into a window that still exists.
    command("Delete this node\n(and all symbol)", "remove-16.png", TextChars::fromUtf8("\xE2\x9C\x95"),
            NodePanel::CMD_REMOVE);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* apply = new wxButton(this, wxID_ANY, "Apply");
    auto* close = new wxButton(this, wxID_ANY, "Close");
    buttons->Add(apply, 0, wxALL, 5);
    buttons->Add(close, 0, wxALL, 5);
    apply->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Apply(); });
    close->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Close(); });
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid, 1, wxEXPAND);
    sizer->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL);
    SetSizerAndFit(sizer);
    // Clearing the pointer keeps the destructor from reporting a second time. Skip lets the
    // default handler go on and destroy the frame.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
        if (m_nodePanel)
            m_nodePanel->NodeEditorClosed();
        m_nodePanel = nullptr;
        event.Skip();
    });
}

// Covers the editor being destroyed together with its lane, when no close event is sent.
NodeEditPanel::~NodeEditPanel()
{
    if (m_nodePanel)
        m_nodePanel->NodeEditorClosed();
}

// Writes the form into the loaded node in memory; storing it in the database is a separate step.
// Does nothing when the editor has been closed or the node removed.
void NodeEditPanel::Apply()
{
    MultiGraphDescNode* node = m_nodePanel ? m_nodePanel->Node() : nullptr;
    if (!node)
        return;
    node->m_props["title"] = m_titleCtrl->GetValue();
    // Read the C way whatever the locale; a text that is no number leaves the ratio as it was.
    double ratio = 0;
    // For example "0.5" is stored, while "0,5" is not read as a number and keeps the old ratio;
    // the title is taken over in both cases.
    if (m_ratioCtrl->GetValue().ToCDouble(&ratio))
        node->m_props["flagdisplayratio"] = ratio;
    m_nodePanel->DropChangeEvent(2);
    m_model->RefreshTargetGraph();
}
