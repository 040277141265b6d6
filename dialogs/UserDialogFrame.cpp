/*
 * Fills a frame with one editor, binds a button row to that editor's controller where it needs
 * one, and applies the layout and title. The typical path is to build the editor as a child of the
 * frame, put it in the sizer, add the control panel and then set the layout. Further kinds are
 * opened through a table of creators, keyed by name and shared by all frames, whose standard
 * entries mostly forward to the create methods or build an output panel. Super curves reverse the
 * flow: their editor calls back into the frame, which adds or replaces the button row for the
 * curve now shown.
 */
#include "dialogs/UserDialogFrame.h"

#include "common/Logger.h"
#include "common/QuorContext.h"
#include "dialogs/core/UserDialogTemplate.h"
#include "dialogs/outputs/CheckBoxMatrixViewer2.h"
#include "dialogs/outputs/IgnitionOutputPanel.h"
#include "dialogs/outputs/OutputChannelsCfg.h"
#include "dialogs/outputs/OutputChannelsCfgCtrl.h"
#include "dialogs/outputs/TriggerSettingsVisualPanel.h"
#include "editors/CurveEditor.h"
#include "editors/InterpolationWidget.h"
#include "editors/SuperCurveEditor.h"
#include "firmware/id/FirmwareInfo.h"
#include "firmware/ui/UserDialogBase.h"
#include "parsers/EditorDescs.h"
#include "parsers/MTConfigData.h"
#include "parsers/UserDialogs.h"
#include "widgets/GaugeProperties.h"
#include "widgets/table/StaticViewersController.h"
#include "widgets/table/SuperTable.h"
#include "widgets/table/TableEditor.h"
#include "widgets/table/TableMapper.h"

#include <wx/sizer.h>

namespace {

// Lets the create methods run without gauges: a null gauge manager yields a null group manager
// instead of being dereferenced.
GaugeGroupManagerIF* groupsOf(GaugeDescManager* gauges)
{
    return gauges ? gauges->m_groupManager : nullptr;
}

} // namespace

std::map<wxString, UserDialogFrame::Creator>& UserDialogFrame::creators()
{
    // A function-local static is built on the first call, so a kind can be registered even during
    // static initialisation, whatever the order in which source files are initialised.
    static std::map<wxString, Creator> table;
    return table;
}

// A second registration for a kind replaces the first, and an empty creator removes the kind, so a
// later findCreator returns null for it.
void UserDialogFrame::registerCreator(const wxString& kind, Creator creator)
{
    if (creator)
        creators()[kind] = std::move(creator);
    else
        creators().erase(kind);
}

// The pointer leads into the shared table. It survives the registration of other kinds, as map
// nodes do not move, but removing this kind leaves it dangling, and registering the kind again
// changes the function behind it.
const UserDialogFrame::Creator* UserDialogFrame::findCreator(const wxString& kind)
{
    auto it = creators().find(kind);
    return it == creators().end() ? nullptr : &it->second;
}

UserDialogFrame::UserDialogFrame(wxWindow* parent, ConfigValidatorBase* validator, UserDialogBase* manager,
                                 DialogsLayoutManager* layouts)
    : UserDialogFrameBase(parent, validator, layouts), m_manager(manager)
{
}

UserDialogFrame::~UserDialogFrame() = default;

// The mapper flag is tested first and wins: a 3D table that uses the mapper gets
// BUTTONS_TABLE_MAPPER, not BUTTONS_NO_IMPORT. Only a table with neither flag set gets the full
// row.
int UserDialogFrame::tableButtons(const QuorTableDesc& table)
{
    if (table.useTableMapper)
        return BUTTONS_TABLE_MAPPER;
    return table.is3D ? BUTTONS_NO_IMPORT : BUTTONS_ALL;
}

// The title, not the dialog's name, is the key under which the layout is looked up.
void UserDialogFrame::createDialog(const UserDialog& dialog, SymbolMgr* symbols, STDataMgrBase* stData)
{
    StaticViewersController* controller = UserDialogTemplate::newInstance(
        this, dialog, m_manager, symbols, stData, m_validator, m_markedSymbols);
    addControlPanel(controller, BUTTONS_ALL);
    // A dialog without a stored layout opens at the size of its contents.
    if (!loadLayout(dialog.m_title))
    {
        Fit();
        Centre(wxBOTH);
    }
    prepareAndShow(dialog.m_title);
}

// The editor is given only the table's name; the descriptor itself is used here to choose the
// buttons and the title.
void UserDialogFrame::createTable(const QuorTableDesc& table, STDataMgrBase* stData, RTDataMgrBase* rtData,
                                  MTConfigData* description, GaugeDescManager* gauges)
{
    TableEditor* editor = TableEditor::newInstance(this, table.name, stData, rtData, description,
                                                   groupsOf(gauges), gauges, m_manager);
    addControlPanel(editor, tableButtons(table));
    setLayout(table.title);
}

// A false result means the frame has already been told to destroy itself, so the caller must not
// go on using it. The descriptor must not be null, since its name is read at once.
bool UserDialogFrame::createSuperTable(SuperTableDescriptor* superTable, STDataMgrBase* stData,
                                       RTDataMgrBase* rtData, MTConfigData* description,
                                       GaugeDescManager* gauges)
{
    SuperTable* editor = SuperTable::newInstance(this, superTable->name, stData, rtData, description,
                                                 groupsOf(gauges), gauges, m_manager);
    // Folds two failures into one test: no editor at all, and an editor without a current table.
    QuorTableDesc* current = editor ? editor->getCurrentTableDesc() : nullptr;
    if (!current)
    {
        // Nothing to show: a hidden frame left behind would hold the editor's viewers for good.
        Logger::log(LOG_MESSAGE, "The super table \"" + superTable->name +
                                     "\" has no current table; its window is not opened.");
        if (editor)
            editor->unregisterViewers();
        Destroy();
        return false;
    }
    // Buttons and title follow the table that is current at opening, not the super table itself.
    // If that table is 3D and uses no mapper, for example, the row is BUTTONS_NO_IMPORT.
    addControlPanel(editor, tableButtons(*current));
    setLayout(current->title);
    return true;
}

void UserDialogFrame::createMapper(const TblMapDesc& mapper, STDataMgrBase* stData, SymbolTable* symbols)
{
    // The mapper is its own controller: its buttons read, send and burn its axis and table viewers.
    auto* editor = new TableMapper(this, mapper, stData, symbols);
    editor->setDialogName(mapper.name);
    editor->setUserDialogManager(m_manager);
    GetSizer()->Add(editor, 1, wxEXPAND, 0);
    addControlPanel(editor, BUTTONS_MAPPER);
    setLayout(mapper.name);
    editor->updateData(true);
}

// An explicit version string wins; failing that, the FirmwareInfo object in the context is asked,
// and without one the result is a default FirmwareVersion. The lookup happens on each call, so a
// creator sees the device as it is when the window opens.
FirmwareVersion UserDialogFrame::Sources::version() const
{
    if (!firmwareVersion.empty())
        return FirmwareVersion(firmwareVersion);
    if (auto* device = QuorContextHelper::getObjectAs<FirmwareInfo>("FirmwareInfo"))
        return device->getFirmwareVersion();
    return FirmwareVersion();
}

// Each kind is added only if the table has none for it, so a creator registered earlier is kept
// and a repeated call changes nothing. The creators check their definition and required sources
// before they build anything, and report a mismatch by returning false.
void UserDialogFrame::registerStandardCreators()
{
    if (!findCreator("curve"))
        registerCreator("curve", [](UserDialogFrame& frame, wxObject* definition, const Sources& sources) {
            // The cast gives null both for a null definition and for one of another type, so
            // either ends in false.
            auto* curve = dynamic_cast<QuorCurveDialogDesc*>(definition);
            if (!curve || !sources.description)
                return false;
            frame.createCurve(curve, sources.stData, sources.rtData, &sources.description->getSymbolMgr(),
                              sources.gauges, &sources.description->m_curveEditors);
            return true;
        });
    if (!findCreator("supercurve"))
        registerCreator(
            "supercurve", [](UserDialogFrame& frame, wxObject* definition, const Sources& sources) {
                auto* superCurve = dynamic_cast<SuperCurveDescriptor*>(definition);
                if (!superCurve || !sources.description)
                    return false;
                // The outcome is passed on, unlike for a plain curve, because a super curve may
                // turn out to have no curve to show even when all its sources are present.
                return frame.createSuperCurve(superCurve, &sources.description->m_curveEditors,
                                              sources.stData, sources.rtData,
                                              &sources.description->getSymbolMgr(), sources.gauges);
            });
    if (!findCreator("interpolationWidget"))
        registerCreator("interpolationWidget",
                        [](UserDialogFrame& frame, wxObject* definition, const Sources& sources) {
                            auto* widget = dynamic_cast<InterpolationWidgetDescriptor*>(definition);
                            if (!widget)
                                return false;
                            // The description is optional for this kind: without it the widget is
                            // built with a null symbol manager, where the curve kinds refuse.
                            frame.createInterpolationWidget(
                                widget, sources.stData, sources.rtData,
                                sources.description ? &sources.description->getSymbolMgr() : nullptr);
                            return true;
                        });
    // The definition is ignored for this kind and the three visual ones below, so it may be null;
    // what they need comes from the sources alone.
    if (!findCreator("outputChannels"))
        registerCreator("outputChannels", [](UserDialogFrame& frame, wxObject*, const Sources& sources) {
            if (!sources.stData || !sources.description)
                return false;
            auto* panel = new OutputChannelsCfg(&frame, sources.stData, sources.request,
                                                &sources.description->getSymbolTable(),
                                                frame.getMarkedSymbols(), {sources.connected, sources.rpm});
            frame.GetSizer()->Add(panel, 1, wxEXPAND, 0);
            // Panel and controller are separate objects here: the sizer holds the panel, while the
            // dialog manager and the buttons are given to its controller.
            panel->controller()->setUserDialogManager(frame.getManager());
            frame.addControlPanel(panel->controller(), BUTTONS_NO_IMPORT);
            frame.setLayout("Output channels");
            panel->update();
            return true;
        });
    if (!findCreator("ignitionOutputsVisual"))
        registerCreator(
            "ignitionOutputsVisual", [](UserDialogFrame& frame, wxObject*, const Sources& sources) {
                if (!sources.stData || !sources.description)
                    return false;
                auto* panel =
                    new IgnitionOutputPanel(&frame, sources.stData, &sources.description->getSymbolTable(),
                                            sources.request, {sources.connected, sources.rpm});
                frame.GetSizer()->Add(panel, 1, wxEXPAND, 0);
                panel->controller()->setUserDialogManager(frame.getManager());
                frame.addControlPanel(panel->controller(), BUTTONS_NO_IMPORT);
                frame.setLayout("Ignition outputs visual");
                panel->update();
                return true;
            });
    if (!findCreator("triggerSettingsVisual"))
        registerCreator(
            "triggerSettingsVisual", [](UserDialogFrame& frame, wxObject*, const Sources& sources) {
                if (!sources.stData || !sources.description)
                    return false;
                auto* panel = new TriggerSettingsVisualPanel(
                    &frame, sources.stData, &sources.description->getSymbolTable(), frame.getValidator());
                frame.GetSizer()->Add(panel, 1, wxEXPAND, 0);
                panel->controller()->setUserDialogManager(frame.getManager());
                frame.addControlPanel(panel->controller(), BUTTONS_NO_IMPORT);
                frame.setLayout("Trigger Settings Visual");
                // The refresh is requested from the data manager, whereas the two output panels
                // above are updated directly.
                sources.stData->updateRegisteredViewers();
                return true;
            });
    if (!findCreator("injOutVisual"))
        registerCreator("injOutVisual", [](UserDialogFrame& frame, wxObject*, const Sources& sources) {
            if (!sources.stData || !sources.description)
                return false;
            auto* panel = new CheckBoxMatrixViewer2(&frame, sources.stData,
                                                    &sources.description->getSymbolTable(), sources.request,
                                                    sources.version(), {sources.connected, sources.rpm});
            frame.GetSizer()->Add(panel, 1, wxEXPAND, 0);
            // This viewer is its own controller, so the same object goes into the sizer and to the
            // control panel.
            panel->setUserDialogManager(frame.getManager());
            frame.addControlPanel(panel, BUTTONS_NO_IMPORT);
            frame.setLayout("Injector outputs");
            return true;
        });
}

bool UserDialogFrame::createSuperCurve(SuperCurveDescriptor* superCurve, QuorCurveDialogDescH* curves,
                                       STDataMgrBase* stData, RTDataMgrBase* rtData, SymbolMgr* symbols,
                                       GaugeDescManager* gauges)
{
    // Cleared before the editor is built, because the callback fills it from inside the editor's
    // constructor; clearing it afterwards would lose the title needed for the layout below.
    m_firstCurveTitle.clear();
    // The editor shows its first curve while it is built, calling back onCurveCreated.
    auto* editor =
        new SuperCurveEditor(this, this, superCurve, curves, m_manager, stData, rtData, symbols, gauges);
    // The callback has normally put the button row into the sizer by now, so the editor goes in at
    // index 0 to come before it. A plain Add would place it after the buttons.
    GetSizer()->Insert(0, editor, 1, wxEXPAND, 0);
    if (!editor->getCurrentCurveEditor())
    {
        Logger::log(LOG_MESSAGE,
                    "The super curve \"" + superCurve->name + "\" shows no curve; its window is not opened.");
        return false;
    }
    setLayout(m_firstCurveTitle);
    return true;
}

// Called once for the curve shown during construction and again when another is shown. The first
// call, with no row present, stores the title, adds the buttons and leaves the layout alone, since
// the editor is not yet in the sizer. A later call finds a row, removes it, adds one for the new
// controller, then sets the title and lays out at once.
void UserDialogFrame::onCurveCreated(StaticViewersController* controller, const wxString& title, bool first)
{
    if (first && !m_controlPanel)
    {
        // Laid out by createSuperCurve once the editor is in the frame.
        m_firstCurveTitle = title;
        addControlPanel(controller, BUTTONS_ALL);
        return;
    }
    if (m_controlPanel)
    {
        // The old row is bound to the previous curve's controller, so it is replaced rather than
        // reused. Detach only takes it out of the sizer; the window itself is removed by Destroy,
        // and the pointer is reset so it does not refer to a dead window.
        GetSizer()->Detach(m_controlPanel);
        m_controlPanel->Destroy();
        m_controlPanel = nullptr;
    }
    addControlPanel(controller, BUTTONS_ALL);
    SetTitle(title);
    // Changing a sizer's contents does not move windows by itself; without this the new row would
    // stay unplaced until the next resize.
    Layout();
}

// This editor gets no button row: it is registered directly as the frame's controller, where the
// other create methods pass theirs to addControlPanel.
void UserDialogFrame::createInterpolationWidget(InterpolationWidgetDescriptor* widget, STDataMgrBase* stData,
                                                RTDataMgrBase* rtData, SymbolMgr* symbols)
{
    auto* editor = new InterpolationWidget(this, widget, stData, rtData, symbols);
    GetSizer()->Add(editor, 1, wxEXPAND, 0);
    setStaticViewersController(editor);
    setLayout(widget->title);
}

void UserDialogFrame::createCurve(QuorCurveDialogDesc* curve, STDataMgrBase* stData, RTDataMgrBase* rtData,
                                  SymbolMgr* symbols, GaugeDescManager* gauges, QuorCurveDialogDescH* curves)
{
    // The editor expects a gauge record; only the symbol name is filled, with the curve's name,
    // and the rest keeps its defaults.
    GaugeProperties record;
    record.m_symbolName = curve->name;
    auto* editor = new CurveEditor(this, wxID_ANY, curve, symbols, groupsOf(gauges), gauges, record);
    // Hands over the data managers and the curve list, which the constructor did not receive, so
    // it must come before the updateData call that ends this method.
    editor->init(stData, rtData, curves);
    editor->setUserDialogManager(m_manager);
    editor->setDialogName(curve->name);
    GetSizer()->Add(editor, 1, wxEXPAND, 0);
    addControlPanel(editor, BUTTONS_ALL);
    setLayout(curve->title);
    editor->updateData(true);
}
