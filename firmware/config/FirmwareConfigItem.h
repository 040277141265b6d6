// FirmwareConfigItem: one file or folder of a firmware project (base folder, header, image, patches,
// configuration files), resolving a relative path through the item it is relative to; the non-owning
// FirmwareConfigItemArray of them that travels inside a wxVariant; and Project, the least project reader
// that builds such a list from a project file.
#pragma once

#include <wx/arrstr.h>
#include <wx/dynarray.h>
#include <wx/object.h>
#include <wx/string.h>
#include <wx/variant.h>

#include <memory>
#include <vector>

class FirmwareConfigItem
{
public:
    /// Edit states of the project dialog.
    enum EditState
    {
        EDIT_ADDED = 0,
        EDIT_UNCHANGED = 1,
        EDIT_DELETED = 2,
        EDIT_CHANGED = 3
    };

    FirmwareConfigItem() = default;
    virtual ~FirmwareConfigItem() = default;

    /// The path, completed through the chain of items it is relative to.
    wxString getPath() const;
    bool IsRelative() const;
    /// getPath, made absolute against the program folder when it is relative.
    wxString getAbsolutePath() const;
    /// The folder of getAbsolutePath, without a trailing separator.
    wxString getListDir() const;
    /// The folder a relative path is taken against.
    wxString getRelativeTo() const;
    /// Writes one line describing the item to the program log.
    void toString() const;

    wxString m_name;
    wxString m_value;
    wxString m_type;
    bool m_isFile = false;
    FirmwareConfigItem* m_relativeTo = nullptr;
    wxString m_parentName;
    bool m_active = false;
    bool m_validate = false;
    bool m_mandatory = false;
    wxString m_group;
    /// The firmware version a "firmware" item's image must carry ("1.2.31"), set by the release choice;
    /// an image naming another, or none, is never flashed.
    wxString m_version;
    bool m_isLast = false;
    int m_editState = EDIT_UNCHANGED;
};

WX_DEFINE_ARRAY_PTR(FirmwareConfigItem*, FirmwareConfigItemArrayBase);

/// Pointers to items owned elsewhere: copies share the items.
class FirmwareConfigItemArray : public wxObject, public FirmwareConfigItemArrayBase
{
public:
    FirmwareConfigItemArray() = default;
    FirmwareConfigItemArray(const FirmwareConfigItemArray& other)
        : wxObject(other), FirmwareConfigItemArrayBase(other)
    {
    }
    FirmwareConfigItemArray& operator=(const FirmwareConfigItemArray& other)
    {
        if (this != &other)
        {
            Ref(other);
            FirmwareConfigItemArrayBase::operator=(other);
        }
        return *this;
    }

    wxDECLARE_DYNAMIC_CLASS(FirmwareConfigItemArray);
};

class FirmwareConfigItemArrayVariantData : public wxVariantData
{
public:
    explicit FirmwareConfigItemArrayVariantData(const FirmwareConfigItemArray& array) : m_array(array) {}

    bool Eq(wxVariantData& other) const override;
    wxString GetType() const override { return "FirmwareConfigItemArray"; }
    wxClassInfo* GetValueClassInfo() override { return wxCLASSINFO(FirmwareConfigItemArray); }
    wxVariantData* Clone() const override { return new FirmwareConfigItemArrayVariantData(m_array); }

    const FirmwareConfigItemArray& getArray() const { return m_array; }

private:
    FirmwareConfigItemArray m_array;
};

/// Stores a copy of the array (the same item pointers) in the variant.
wxVariant& operator<<(wxVariant& variant, const FirmwareConfigItemArray& array);
/// Takes the item pointers of the array held in the variant; a variant holding none leaves an empty array.
FirmwareConfigItemArray& operator<<(FirmwareConfigItemArray& array, const wxVariant& variant);

/// What the upload front end needs of a project: its configuration items.
class ProjectIF
{
public:
    virtual ~ProjectIF() = default;
    /// The project's items, owned by the project; false, with the reasons in `errors`, when the project
    /// file cannot be read.
    virtual bool CreateFirmwareConfigItems(FirmwareConfigItemArray& items, wxArrayString& errors) = 0;
    /// The version text of the firmware the project was made for; empty when unknown.
    virtual wxString GetFirmwareVersionText() const { return m_firmwareVersion; }
    void SetFirmwareVersionText(const wxString& version) { m_firmwareVersion = version; }

protected:
    wxString m_firmwareVersion;
};
