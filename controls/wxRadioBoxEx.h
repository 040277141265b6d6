// The program's radio box and bitmap combo box: a radio box assembled from a static box and one radio
// button per item with the item-container calls, and an owner-drawn combo box with a picture per item.
#pragma once

#include "common/ui/wxBitmapRefArray.h"
#include <wx/bitmap.h>
#include <wx/ctrlsub.h>
#include <wx/dynarray.h>
#include <wx/odcombo.h>
#include <wx/panel.h>

class wxRadioButton;

class wxRadioDesc
{
public:
    wxRadioButton* m_button = nullptr;
    wxClientData* m_clientObject = nullptr;
};

WX_DECLARE_OBJARRAY(wxRadioDesc, wxRadioDescObjArray);

class wxRadioBoxEx : public wxPanel, public wxItemContainer
{
public:
    /// `style` wxVERTICAL stacks the buttons from top to bottom, else they run from left to right.
    wxRadioBoxEx(wxWindow* parent, const wxString& label, long style);
    ~wxRadioBoxEx() override;

    // The item's client objects, not the window's own.
    using wxItemContainer::GetClientData;
    using wxItemContainer::GetClientObject;
    using wxItemContainer::SetClientData;
    using wxItemContainer::SetClientObject;

    unsigned int GetCount() const override;
    wxString GetString(unsigned int n) const override;
    void SetString(unsigned int n, const wxString& label) override;
    void SetSelection(int n) override;
    int GetSelection() const override;
    // Items cannot be removed.
    void Clear() override;
    void Delete(unsigned int n);

protected:
    int DoInsertItems(const wxArrayStringsAdapter& items, unsigned int pos, void** clientData,
                      wxClientDataType type) override;
    void DoClear() override {}
    void DoDeleteOneItem(unsigned int) override {}
    // The toolkit hands client objects over as client data: they are kept per item.
    void DoSetItemClientData(unsigned int n, void* clientData) override;
    void* DoGetItemClientData(unsigned int n) const override;

private:
    int insertOne(const wxString& label, unsigned int pos);

    wxRadioDescObjArray m_radios;
    wxDECLARE_CLASS(wxRadioBoxEx);
};

class wxBitmapComboBoxEx : public wxOwnerDrawnComboBox
{
public:
    wxBitmapComboBoxEx(wxWindow* parent, wxWindowID id, const wxString& value = wxEmptyString,
                       const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                       const wxArrayString& choices = wxArrayString(), long style = 0,
                       const wxValidator& validator = wxDefaultValidator,
                       const wxString& name = wxComboBoxNameStr);

    /// One bitmap per item, in item order.
    virtual void SetBitmaps(const wxBitmapRefArray& bitmaps);
    void CalcWidestBmpWidth();

    void OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const override;
    wxCoord OnMeasureItem(size_t item) const override;
    wxCoord OnMeasureItemWidth(size_t item) const override;
    void OnDrawBackground(wxDC& dc, const wxRect& rect, int item, int flags) const override;

    int m_widestBmpWidth = 0;
    int m_highestBmpHeight = 0;
    wxBitmapRefArray m_bitmaps;
};
