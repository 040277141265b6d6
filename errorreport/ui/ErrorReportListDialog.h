// The list of sent error reports, newest first, with each report's state on the support service: the status
// title in the service's colour, the comments and attachments with the count of new ones, and a warning icon
// on the reports whose state changed since it was last seen. A row's link opens the report's page and stores
// the state just seen; "Refresh statuses" asks the service again.
#pragma once

#include "canvas/bcParentPanel.h"
#include "common/Containers.h"
#include "common/wxVariantHash.h"

#include <wx/hashmap.h>

class BitmapCanvasWidgetBase;
class ErrorReportManagerIF;
class GeneralEvent;
class bcLabel;
class bcLinkEvent;
class wxFlexGridSizer;

WX_DECLARE_STRING_HASH_MAP(BitmapCanvasWidgetBase*, bcWidgetToStringHash);
WX_DECLARE_STRING_HASH_MAP(bcWidgetToStringHash, String2bcWidgetToStringHashHash);

class ErrorReportListDialog : public bcParentDialog
{
public:
    /// Builds the whole dialog from the store's rows; `store` must be valid.
    ErrorReportListDialog(wxWindow* parent, ErrorReportManagerIF* store, bool onlyChanged);
    ~ErrorReportListDialog() override;

    /// Shows the waiting text and asks the support service for the states (the answer comes as an event).
    void CheckListState();
    /// Applies states (report id to state) and status descriptions (number to title and colour); true.
    bool UpdateListState(Int2wxVariantHashHash& states, Int2wxVariantHashHash& statusDescs);
    /// Takes the row of the report key out of the layout; false when no row has that key.
    bool HideRow(const wxString& key);

    /// The widgets of the row of a report key under their role names; null when there is none.
    const bcWidgetToStringHash* Row(const wxString& key) const;
    bcLabel* StatusLine() const { return m_statusLine; }
    /// The number of report rows built.
    size_t RowCount() const { return m_rowCount; }

private:
    void BuildGUI();
    void OnButton(wxCommandEvent& event);
    void OnCheck(GeneralEvent& event);
    void OnKeyLink(bcLinkEvent& event);

    String2bcWidgetToStringHashHash m_rows;
    ErrorReportManagerIF* m_store;
    wxFlexGridSizer* m_grid = nullptr;
    bcLabel* m_statusLine = nullptr;
    Int2StringHash m_linkKeys;
    Int2wxVariantHashHash m_states;
    int m_columns = 7;
    bool m_onlyChanged;
    size_t m_rowCount = 0;

    wxDECLARE_EVENT_TABLE();
};
