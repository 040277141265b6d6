// The frame of one data-defined menu entry: one creation method per kind of editor, each placing the
// editor, making its controller the frame's, adding the button row and showing the frame under its title.
#pragma once

#include "dialogs/core/UserDialogFrameBase.h"
#include "editors/SuperCurveEditor.h"

#include "firmware/id/FirmwareVersion.h"
#include "parsers/EditorDescs.h"

#include <wx/arrstr.h>

#include <functional>
#include <map>
#include <memory>

class CommandRequestBase;
class GaugeDescManager;
class InterpolationWidgetDescriptor;
class MTConfigData;
class QuorCurveDialogDesc;
class QuorTableDesc;
class RTDataMgrBase;
class STDataMgrBase;
class SuperTableDescriptor;
class SymbolMgr;
class SymbolTable;
class TableMapper;
class TblMapDesc;
class UserDialog;
class UserDialogBase;

class UserDialogFrame : public UserDialogFrameBase, public SuperCurveHost
{
public:
    /// Button rows: everything; with the remap dialog; without Import; without Import, with Remap.
    static constexpr int BUTTONS_ALL = 3223;
    static constexpr int BUTTONS_TABLE_MAPPER = 3255;
    static constexpr int BUTTONS_NO_IMPORT = 3095;
    static constexpr int BUTTONS_MAPPER = 3103;

    /// What the frame's creation methods get from the manager that opens it.
    struct Sources
    {
        STDataMgrBase* stData = nullptr;
        RTDataMgrBase* rtData = nullptr;
        MTConfigData* description = nullptr;
        GaugeDescManager* gauges = nullptr;
        /// The link the output test commands go to, and what tells whether it is up and the engine
        /// stopped; without them the output channels panel refuses its testing mode.
        CommandRequestBase* request = nullptr;
        std::function<bool()> connected;
        std::function<double()> rpm;
        /// The firmware version text the manager was given; empty when it was given none.
        wxString firmwareVersion;
        /// That version, or without one the connected device's, or 0.0.0.
        FirmwareVersion version() const;
    };
    /// Builds the editor of a definition of one kind in the frame and shows it; false leaves the frame
    /// unshown (the caller destroys it).
    using Creator = std::function<bool(UserDialogFrame& frame, wxObject* definition, const Sources& sources)>;
    /// Installs (or, with an empty function, removes) the creator of a kind of the description's editor
    /// registry ("curve", "supercurve", "interpolationWidget", a special panel's name...).
    static void registerCreator(const wxString& kind, Creator creator);
    static const Creator* findCreator(const wxString& kind);
    /// Installs the creators of the kinds built here ("curve", "supercurve", "interpolationWidget",
    /// "outputChannels", "ignitionOutputsVisual", "injOutVisual", "triggerSettingsVisual") unless others are
    /// installed.
    static void registerStandardCreators();

    UserDialogFrame(wxWindow* parent, ConfigValidatorBase* validator, UserDialogBase* manager,
                    DialogsLayoutManager* layouts);
    ~UserDialogFrame() override;

    void setMarkedSymbols(const wxArrayString& names) { m_markedSymbols = names; }
    const wxArrayString& getMarkedSymbols() const { return m_markedSymbols; }
    UserDialogBase* getManager() const { return m_manager; }

    void createDialog(const UserDialog& dialog, SymbolMgr* symbols, STDataMgrBase* stData);
    void createTable(const QuorTableDesc& table, STDataMgrBase* stData, RTDataMgrBase* rtData,
                     MTConfigData* description, GaugeDescManager* gauges);
    /// False, with a line in the program log, when the super table has no current table: the frame is
    /// then destroyed and must not be used any more.
    bool createSuperTable(SuperTableDescriptor* superTable, STDataMgrBase* stData, RTDataMgrBase* rtData,
                          MTConfigData* description, GaugeDescManager* gauges);
    void createMapper(const TblMapDesc& mapper, STDataMgrBase* stData, SymbolTable* symbols);
    void createCurve(QuorCurveDialogDesc* curve, STDataMgrBase* stData, RTDataMgrBase* rtData,
                     SymbolMgr* symbols, GaugeDescManager* gauges, QuorCurveDialogDescH* curves);
    /// False when the set shows no curve (no records, or none of its curves defined); the caller then
    /// destroys the frame.
    bool createSuperCurve(SuperCurveDescriptor* superCurve, QuorCurveDialogDescH* curves,
                          STDataMgrBase* stData, RTDataMgrBase* rtData, SymbolMgr* symbols,
                          GaugeDescManager* gauges);
    void createInterpolationWidget(InterpolationWidgetDescriptor* widget, STDataMgrBase* stData,
                                   RTDataMgrBase* rtData, SymbolMgr* symbols);

    /// The super curve's new editor becomes the frame's controller; a later one replaces the button
    /// row so the buttons never act on an editor that is gone.
    void onCurveCreated(StaticViewersController* controller, const wxString& title, bool first) override;

    /// The button row of a table: with the remap dialog when the table asks for the mapper, else
    /// without Import for a 3-D view, else everything.
    static int tableButtons(const QuorTableDesc& table);

private:
    static std::map<wxString, Creator>& creators();

    wxArrayString m_markedSymbols;
    UserDialogBase* m_manager;
    /// The title of the super curve's first curve, until the frame is laid out under it.
    wxString m_firstCurveTitle;
};
