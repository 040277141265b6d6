/*
 * Hosts one ECU table as a gauge: a controller works on the data, and the widget passes keys,
 * sizes, dropped files and menu choices on to it or its grid. init() stores the name and builds
 * the controller, so the data managers and the description have to be set before. A table change
 * from the menu takes two steps: the menu handler queues an event with the item's id, and
 * OnTableChanged() later turns the id into text through m_menuTables and calls ApplyMenuChoice(),
 * which a derived class can override.
 */
#include "widgets/table/TableEditor.h"

#include "common/EditorEvents.h"
#include "common/ui/ModalQueue.h"
#include "parsers/EditorDescs.h"
#include "parsers/MTConfigData.h"
#include "widgets/GaugeType.h"
#include "widgets/WidgetFactory.h"
#include "widgets/table/QUORTableEditor.h"
#include "widgets/table/QuorOpenGLTable3D.h"
#include "widgets/table/TableEditorController.h"

#include <wx/dnd.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>

#include <algorithm>

namespace {
wxDEFINE_EVENT(TableChangedEvent, wxCommandEvent);

// wxWidgets makes the window the owner of its drop target, so the editor does not delete this
// object itself.
class TableFileDrop : public wxFileDropTarget
{
public:
    explicit TableFileDrop(TableEditor* owner) : m_owner(owner) {}
    bool OnDropFiles(wxCoord, wxCoord, const wxArrayString& files) override
    {
        return m_owner->onDropFilesResult(files);
    }

private:
    TableEditor* m_owner;
};

struct TableEditorRegistration
{
    TableEditorRegistration() { TableEditor::RegisterCreator(); }
} tableEditorRegistration;
} // namespace

std::function<void(const wxString&)>& TableEditor::ImportErrorReporter()
{
    // A function-local static is built on first use, so the reporter exists whatever the order of
    // static initialization. The returned reference lets a caller install another function, or an
    // empty one to keep failures quiet.
    static std::function<void(const wxString&)> reporter = [](const wxString& message) {
        wxMessageBox(message, "Import", wxOK | wxICON_ERROR, ModalQueue::OwnerFor(nullptr));
    };
    return reporter;
}

void TableEditor::RegisterCreator()
{
    QUORTableEditor::RegisterHotKeys();
    UserConfigGaugeFactory::SetCreator(
        GaugeTypeId,
        [](wxWindow* parent, int id, GaugeProperties& record, const WidgetServices& services,
           GaugeCarrierBaseDesc*) -> QuorControlBase* {
            auto* editor = new TableEditor(parent, id, services.groups, services.descs, record);
            editor->init(record.m_symbolName, services.stData, services.rtData, services.config);
            return editor;
        });
    // "Table 3D": a table editor on a 3-D view of the description (stored and shown again as a "table"
    // of that view).
    UserConfigGaugeFactory::SetCreator(
        GaugeType::Table3D,
        [](wxWindow* parent, int id, GaugeProperties& record, const WidgetServices& services,
           GaugeCarrierBaseDesc*) -> QuorControlBase* {
            // Written into the record before the constructor sees it, so the widget, init() and
            // the caller's record agree on the view's name.
            record.m_symbolName = UserConfigGaugeFactory::Table3DView(services.config, record.m_symbolName);
            auto* editor = new TableEditor(parent, id, services.groups, services.descs, record);
            editor->init(record.m_symbolName, services.stData, services.rtData, services.config);
            return editor;
        });
    // The 3-D item binds no table: it gets neither a symbol nor the data managers.
    UserConfigGaugeFactory::SetCreator(
        GaugeType::Table3DHWA,
        [](wxWindow* parent, int id, GaugeProperties& record, const WidgetServices& services,
           GaugeCarrierBaseDesc*) -> QuorControlBase* {
            return new QuorOpenGLTable3D::Host(parent, id, services.groups, services.descs, record);
        });
}

TableEditor::TableEditor(wxWindow* parent, int id, GaugeGroupManagerIF* groups, GaugeDescManager* descs,
                         GaugeProperties& record)
    : UserConfigGaugeBase(parent, id, groups, descs, record), m_gaugeDescMgr(descs)
{
    SetDropTarget(new TableFileDrop(this));
    Bind(wxEVT_SIZE, &TableEditor::OnSize, this);
    Bind(wxEVT_KEY_DOWN, &TableEditor::OnKeyDownGrid, this);
    Bind(wxEVT_KEY_UP, &TableEditor::OnKeyUp, this);
    Bind(TableChangedEvent, &TableEditor::OnTableChanged, this);
    Bind(EVT_TABLE_EDITOR, &TableEditor::OnTableEditorEvent, this);
}

TableEditor::~TableEditor()
{
    // Members are destroyed in reverse order of declaration, which would take m_tableName and
    // m_menuTables before the controller. The reset ends the controller, which was given a pointer
    // to this editor, while they still exist.
    m_controller.reset();
    m_menuTables.clear();
}

void TableEditor::init(const wxString& tableName, STDataMgrBase* st, RTDataMgrBase* rt, MTConfigData* desc)
{
    setController(st);
    m_rtDataMgr = rt;
    m_configData = desc;
    init(tableName);
}

void TableEditor::init(const wxString& tableName)
{
    m_tableName = tableName;
    // On a repeated call the new controller is constructed before the assignment destroys the old
    // one.
    m_controller = std::make_unique<TableEditorController>(this, m_gaugeDescMgr);
    m_controller->Init(tableName, getController(), m_rtDataMgr, m_configData);
    // F1 in the editor's window opens the page of its keys in the help book.
    setHelpTopic(is3D() ? "3-D table view" : "Table editor");
}

TableEditor* TableEditor::newInstance(wxWindow* parent, const wxString& tableName, STDataMgrBase* st,
                                      RTDataMgrBase* rt, MTConfigData* desc, GaugeGroupManagerIF* groups,
                                      GaugeDescManager* descs, DialogStepperIF* dialogs)
{
    GaugeProperties record;
    record.m_symbolName = tableName;
    record.m_id = -1;
    auto* editor = new TableEditor(parent, wxID_ANY, groups, descs, record);
    editor->setController(st);
    editor->m_rtDataMgr = rt;
    editor->m_configData = desc;
    editor->init(tableName);
    editor->setDialogName(tableName);
    editor->setUserDialogManager(dialogs);
    editor->SetInitialSize(wxSize(400, 300));
    if (parent)
    {
        parent->Bind(wxEVT_KEY_DOWN, &TableEditor::OnKeyDownGrid, editor);
        if (parent->GetSizer())
            parent->GetSizer()->Add(editor, 1, wxEXPAND);
    }
    return editor;
}

TableEditorControlBase* TableEditor::GetTable() const
{
    return m_controller ? m_controller->GetGrid() : nullptr;
}

bool TableEditor::is3D() const
{
    if (!m_configData)
        return false;
    auto it = m_configData->m_tableEditors.find(m_tableName);
    return it != m_configData->m_tableEditors.end() && it->second && it->second->is3D;
}

wxString TableEditor::findTableNameByTitle(const wxString& text) const
{
    if (!m_configData)
        return wxString();
    wxString title = text;
    // Reverses the text built in AppendPopupMenu(). EndsWith() cuts the suffix from title just on
    // a match: "Fuel 3D" gives title "Fuel" and want3D true, while "Fuel" stays as it is with
    // want3D false. The flag then tells apart a 2-D table and a 3-D view that share a title.
    const bool want3D = title.EndsWith(" 3D", &title);
    for (const auto& entry : m_configData->m_tableEditors)
        if (entry.second && entry.second->title == title && entry.second->is3D == want3D)
            return entry.first;
    return wxString();
}

void TableEditor::b_SetFocus()
{
    if (TableEditorControlBase* grid = GetTable())
        grid->SetFocus();
}

void TableEditor::b_SetSize(const wxSize& size)
{
    if (TableEditorControlBase* grid = GetTable())
        grid->SetSize(size);
}

void TableEditor::b_UnRegisterViewer()
{
    if (m_controller && m_rtDataMgr)
    {
        // The data manager drops the controller first, then the controller is told about it. The
        // controller object itself is kept.
        m_rtDataMgr->UnRegisterViewer(m_controller.get());
        m_controller->onUnRegisterviewer();
    }
}

void TableEditor::showTable3D()
{
    if (m_controller)
        m_controller->showTable3D();
}

void TableEditor::showRemapDialog()
{
    if (m_controller)
        m_controller->showRemapDialog();
}

bool TableEditor::importFile(const wxString& path, wxString* error)
{
    if (!m_controller)
    {
        // The caller may pass null for error. For "/maps/idle.msq" the message is "idle.msq: no
        // table is shown".
        if (error)
            *error = wxFileName(path).GetFullName() + ": no table is shown";
        return false;
    }
    return m_controller->importFromFile(path, error);
}

void TableEditor::importFromFile(const wxString& path)
{
    wxString error;
    // The reporter is tested because an empty function may have been installed, and calling one
    // throws std::bad_function_call.
    if (!importFile(path, &error) && ImportErrorReporter())
        ImportErrorReporter()(error);
}

bool TableEditor::onDropFilesResult(const wxArrayString& files)
{
    // False refuses several files at once, or a directory. True means that one existing file was
    // dropped, not that it was imported: another extension is taken and ignored, and a failed
    // import is left to the reporter.
    if (files.size() != 1 || !wxFileName::FileExists(files[0]))
        return false;
    const wxString ext = wxFileName(files[0]).GetExt();
    if (ext == "quorcfg" || ext == "txt" || ext == "msq")
        importFromFile(files[0]);
    return true;
}

void TableEditor::OnKeyDownGrid(wxKeyEvent& event)
{
    // In group edit mode the grid gets no keys from here; the widget's own handler takes them.
    if (GroupEditMode())
    {
        OnKeyDown(event);
        return;
    }
    if (TableEditorControlBase* grid = GetTable())
    {
        // This handler is bound to the editor and, through newInstance(), to its parent as well.
        // Events from either go to the grid, but one raised by the grid itself must not be sent
        // back to it, or it could circle between the two.
        if (event.GetEventObject() != grid)
        {
            grid->GetEventHandler()->ProcessEvent(event);
            return;
        }
    }
    OnKeyDown(event);
}

void TableEditor::OnKeyUp(wxKeyEvent& event)
{
    TableEditorControlBase* grid = GetTable();
    if (grid && event.GetEventObject() != grid)
        grid->GetEventHandler()->ProcessEvent(event);
    else
        event.Skip();
}

void TableEditor::OnTableEditorEvent(TableEditorEvent& event)
{
    if (!m_controller)
        return;
    // These two travel on as whole events; the others are unpacked into id, cell and value.
    if (event.GetId() == TableEditorEvent::IMPORT_REQUESTED ||
        event.GetId() == TableEditorEvent::REMAP_REQUESTED)
    {
        m_controller->ProcessEvent(event);
        return;
    }
    m_controller->HandleTableEvent(event.GetId(), event.GetRow(), event.GetCol(), event.GetValue());
}

void TableEditor::OnSize(wxSizeEvent& event)
{
    if (TableEditorControlBase* grid = GetTable())
    {
        const wxSize client = GetClientSize();
        // With wxSIZE_USE_EXISTING the default coordinates keep the grid's position, so just width
        // and height change.
        grid->SetSize(wxDefaultCoord, wxDefaultCoord, client.GetWidth(), client.GetHeight(),
                      wxSIZE_USE_EXISTING);
    }
    Refresh(true);
    event.Skip();
}

void TableEditor::AppendPopupMenu(wxMenu& menu)
{
    if (!IsEditMode())
        return;
    m_menuTables.clear();
    if (!m_configData)
        return;
    // The current table decides whether 2-D or 3-D titles are listed; if it is unknown, the menu
    // gets no entries here.
    auto current = m_configData->m_tableEditors.find(m_tableName);
    if (current == m_configData->m_tableEditors.end() || !current->second)
        return;
    const bool want3D = current->second->is3D;
    wxArrayString titles;
    // Titles are listed, not names, and the " 3D" suffix is what lets findTableNameByTitle() find
    // the view again.
    for (const auto& entry : m_configData->m_tableEditors)
        if (entry.second && entry.second->is3D == want3D)
            titles.Add(want3D ? entry.second->title + " 3D" : entry.second->title);
    titles.Sort();
    menu.SetTitle(m_gaugeProperties.m_groupName);
    auto* sub = new wxMenu();
    for (const wxString& title : titles)
    {
        const int id = wxNewId();
        m_menuTables[id] = title;
        sub->Append(id, title);
        sub->Bind(wxEVT_MENU, &TableEditor::OnPopupMenuChangeTable, this, id);
    }
    menu.AppendSubMenu(sub, "Change Table To");
    menu.AppendSeparator();
    menu.AppendSubMenu(GetAddSubMenu(), "add");
    menu.Append(GetRemoveMenu(&menu));
    menu.Append(GetSaveMenu(&menu));
}

void TableEditor::OnPopupMenuChangeTable(wxCommandEvent& event)
{
    // Queued, so the table changes after the menu's own event has been dealt with. Just the id
    // travels, so m_menuTables must keep its entries until OnTableChanged() runs; it is cleared
    // when the next menu is built.
    wxCommandEvent changed(TableChangedEvent, event.GetId());
    GetEventHandler()->AddPendingEvent(changed);
}

void TableEditor::OnTableChanged(wxCommandEvent& event)
{
    auto it = m_menuTables.find(event.GetId());
    // A super table reads this text as a group name, the plain editor as a title.
    ApplyMenuChoice(it == m_menuTables.end() ? wxString() : it->second);
}

void TableEditor::ApplyMenuChoice(const wxString& text)
{
    const wxString name = findTableNameByTitle(text);
    if (name.empty() || !m_controller)
        return;
    m_controller->changeToTable(name);
    m_controller->saveTableName(name);
    m_tableName = name;
}
