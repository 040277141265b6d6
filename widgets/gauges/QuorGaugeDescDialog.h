// The descriptor editor of a live gauge: rows built from the editor layout ("GDDesc.xml") change the
// gauge's descriptor while the gauge repaints; "Ok" stores it, "Save As" stores a copy under a new name
// and switches the gauge to it, "Cancel", the close box and "Reset" bring back the opening values.
#pragma once

#include "descriptors/GaugeDescManagerSQL.h"
#include "widgets/QUORGaugeDesc.h"

#include <wx/dialog.h>

#include <map>
#include <memory>
#include <vector>

class QuorWidgetBase;
class wxBoxSizer;
class wxButton;
class wxComboBox;
class wxGridBagSizer;
class wxHtmlWindow;
class wxNotebook;
class wxScrollEvent;
class wxSlider;
class wxTextCtrl;

/// The controls of one coloured-range row.
class ColoredAreaEdit
{
public:
    /// Takes the bounds and the colour from the controls; a bound without a leading number stays.
    void Update();
    void RefreshCtrl(const wxString& format);

    wxTextCtrl* m_min = nullptr;
    wxTextCtrl* m_max = nullptr;
    wxComboBox* m_color = nullptr;
    ColoredArea* m_area = nullptr;
    wxBoxSizer* m_box = nullptr;
    wxGridBagSizer* m_grid = nullptr;
    wxWindow* m_page = nullptr;
};

/// One row of the editor.
class DescItemDesc
{
public:
    wxSlider* slider = nullptr;
    wxTextCtrl* textCtrl = nullptr;
    GDDesc entry;
    std::unique_ptr<ColoredAreaEdit> areaEdit;
    bool numeric = false;
    /// The slider position the row started with (a reset puts it back).
    int startPosition = 0;
};

class QuorGaugeDescDialog : public wxDialog
{
public:
    enum
    {
        ID_OK = 1000,
        ID_CANCEL = 1001,
        ID_RESET = 1002,
        ID_SAVE_AS = 1004
    };

    /// Edits `desc`, or the gauge's own descriptor when null. `layout` gives the rows; null takes them
    /// from the gauge's descriptor store.
    QuorGaugeDescDialog(QuorWidgetBase* gauge, QUORGaugeDesc* desc,
                        const std::vector<GDDesc>* layout = nullptr);
    ~QuorGaugeDescDialog() override;

    QUORGaugeDesc* GetDesc() const { return m_desc; }
    bool IsRefreshButton() const { return m_given == nullptr; }

    void RefreshParent();
    void RefreshByDesc(DescItemDesc* row, bool refresh);
    void UpdateModell(bool refresh);
    void ResetGauge();
    /// Stores a copy under `name` (and `type` when not empty); false when the store refused it.
    bool SaveGaugeDesc(const wxString& name, const wxString& type);
    void CloseEditor(int code);

    /// Asks for the "Save As" name and type; false on cancel. A seam so that tests answer it.
    static std::function<bool(wxWindow* parent, wxString& name, bool typeIsNull, GaugeDescManager* store,
                              wxString& type)>
        s_askName;

    wxNotebook* GetNotebook() const { return m_notebook; }
    /// The row of the property, or null.
    DescItemDesc* FindRow(const wxString& property);
    const std::vector<std::unique_ptr<DescItemDesc>>& GetRows() const { return m_rows; }
    wxHtmlWindow* GetTitleWindow() const { return m_title; }

private:
    void CreateDialog(const std::vector<GDDesc>* layout);
    void SetTitleText(const wxString& name);
    void AddLines(const std::vector<GDDesc>& layout);
    void AddSlider(wxWindow* page, wxGridBagSizer* grid, const GDDesc& entry);
    void AddText(wxWindow* page, wxGridBagSizer* grid, const GDDesc& entry, bool numeric);
    void AddColoredAreas(wxWindow* page, wxGridBagSizer* grid, const GDDesc& entry);
    void AddColoredArea(wxWindow* page, wxGridBagSizer* grid, ColoredArea* area, const GDDesc& entry);
    void CreateButtons(wxBoxSizer* box);
    int NextRow(wxGridBagSizer* grid) const;
    /// The property as the row shows it.
    wxString NumericText(const DescItemDesc& row) const;
    int SliderPosition(const GDDesc& entry) const;

    void OnSlider(wxScrollEvent& event);
    void OnApply(wxCommandEvent& event);
    void OnAddCaItem(wxCommandEvent& event);
    void OnDelCaItem(wxCommandEvent& event);
    void OnButton(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);

    QuorWidgetBase* m_gauge;
    QUORGaugeDesc* m_given;
    QUORGaugeDesc* m_desc;
    std::unique_ptr<QUORGaugeDesc> m_backup;
    wxHtmlWindow* m_title = nullptr;
    wxNotebook* m_notebook = nullptr;
    wxBoxSizer* m_box = nullptr;
    std::vector<std::unique_ptr<DescItemDesc>> m_rows;
    /// Text controls to their row (Enter and text events).
    std::map<int, DescItemDesc*> m_applyLookup;
    /// One id per row: the slider, the refresh id, or the "Add new area" button.
    std::map<int, DescItemDesc*> m_bulkLookup;
};

/// Asks for the name of a descriptor copy, and for its type when the original has none.
class NameDialog : public wxDialog
{
public:
    NameDialog(wxWindow* parent, const wxString& name, bool typeIsNull, GaugeDescManager* store);
    wxString GetStr() const;
    wxString GetType() const;

private:
    wxTextCtrl* m_name;
    wxComboBox* m_type = nullptr;
};

/// Registers the editor as what the gauges' "Modify descriptor" opens.
void RegisterGaugeDescEditor();
