// The widget of a super table: of a named group of ECU tables it shows the one whose condition holds
// for the current configuration, and follows configuration changes to another table by itself.
#pragma once

#include "widgets/table/TableEditor.h"

class QuorTableDesc;
class SuperTableDescriptor;

class SuperTable : public TableEditor, public STDataViewerBase
{
public:
    SuperTable(wxWindow* parent, int id, GaugeGroupManagerIF* groups, GaugeDescManager* descs,
               GaugeProperties& record, bool option);
    ~SuperTable() override;

    void init(const wxString& superTableName, STDataMgrBase* st, RTDataMgrBase* rt, MTConfigData* desc);
    /// Nothing is created for a name the description does not know.
    void init(const wxString& superTableName);
    static SuperTable* newInstance(wxWindow* parent, const wxString& superTableName, STDataMgrBase* st,
                                   RTDataMgrBase* rt, MTConfigData* desc, GaugeGroupManagerIF* groups,
                                   GaugeDescManager* descs, DialogStepperIF* dialogs);
    /// Installs the creator of gauge types 52 and 53.
    static void RegisterCreators();

    /// The table that applies now: the first record whose condition is not 0, else the last record.
    wxString getTableName();
    wxString getTableName3D(const wxString& tableName) const;
    QuorTableDesc* getCurrentTableDesc() const;
    SuperTableDescriptor* getDescriptor() const { return m_descriptor; }
    const wxString& getSuperTableName() const { return m_superTableName; }

    // STDataViewerBase: follow the configuration.
    void update() override;
    void requestRead() override {}
    void updateModel() override {}
    void requestWrite() override {}
    wxString toString() override { return "SuperTable - " + m_superTableName; }

    void AppendPopupMenu(wxMenu& menu) override;

protected:
    void ApplyMenuChoice(const wxString& text) override;

private:
    SuperTableDescriptor* m_descriptor = nullptr;
    wxString m_superTableName;
};
