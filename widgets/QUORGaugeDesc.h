// The display descriptor of a single-symbol gauge: a bag of named properties (the stored columns of
// its descriptor row) with typed accessors, its coloured scale ranges and its scale number texts.
#pragma once

#include "common/wxVariantHash.h"

#include <wx/arrstr.h>
#include <wx/dynarray.h>
#include <wx/string.h>

/// One coloured range of a gauge scale.
class ColoredArea
{
public:
    ColoredArea() = default;
    ColoredArea(int id, double min, double max, const wxString& colorName)
        : m_id(id), m_min(min), m_max(max), m_colorName(colorName)
    {
    }
    void Set(const ColoredArea* other);

    /// Database id; -1 while the range is not stored.
    int m_id = -1;
    double m_min = 0.0;
    double m_max = 0.0;
    /// A named colour of the current widget theme.
    wxString m_colorName;
};

WX_DECLARE_OBJARRAY(ColoredArea, ColoredAreaRefArray);

/// The descriptor itself is the bag of its stored properties; getters read without adding keys.
class QUORGaugeDesc : public wxVariantHash
{
public:
    QUORGaugeDesc();
    /// A copy of `other`'s properties and ranges; title, symbol name and number texts start empty.
    explicit QUORGaugeDesc(const QUORGaugeDesc* other);
    QUORGaugeDesc(const QUORGaugeDesc&) = default;
    QUORGaugeDesc& operator=(const QUORGaugeDesc&) = default;
    ~QUORGaugeDesc() override = default;

    /// Takes `other`'s ranges and properties; keeps this descriptor's symbol name, title and numbers.
    void Set(const QUORGaugeDesc* other);

    /// The stored properties (the descriptor's own bag).
    wxVariantHash& Properties() { return *this; }
    const wxVariantHash& Properties() const { return *this; }

    // The getters name their keys in wide literals: a narrow one went through the C library's multibyte
    // conversion on every call, and a needle reads its scale several times for every value.
    wxString GetType() const { return GetText(L"type"); }
    wxString GetName() const { return GetText(L"name"); }
    wxString GetUnit() const { return GetText(L"unit"); }
    wxString GetGaugeNumberFormat() const { return GetText(L"numformat"); }
    void SetType(const wxString& value) { (*this)["type"] = value; }
    void SetName(const wxString& value) { (*this)["name"] = value; }
    void SetUnit(const wxString& value) { (*this)["unit"] = value; }
    void SetGaugeNumberFormat(const wxString& value) { (*this)["numformat"] = value; }

    double GetMinValue() const { return GetReal(L"Lo"); }
    double GetMaxValue() const { return GetReal(L"Hi"); }
    void SetMinValue(double value) { (*this)["Lo"] = value; }
    void SetMaxValue(double value) { (*this)["Hi"] = value; }

    long GetMajorDivisions() const { return GetLong(L"MajorDiv"); }
    long GetMinorDivisions() const { return GetLong(L"MinorDiv"); }
    long GetUnitsScaleFactor() const { return GetLong(L"scale"); }
    long GetStartAngle() const { return GetLong(L"StartAngle"); }
    long GetEndAngle() const { return GetLong(L"EndAngle"); }
    long GetVDecimals() const { return GetLong(L"VD"); }
    long GetLDecimals() const { return GetLong(L"LD"); }
    long GetTitleAngle() const { return GetLong(L"TitleAngle"); }
    long GetTitlePos() const { return GetLong(L"TitlePos"); }
    long GetUnitAngle() const { return GetLong(L"UnitAngle"); }
    long GetUnitPos() const { return GetLong(L"UnitPos"); }
    long GetValAngle() const { return GetLong(L"ValueAngle"); }
    long GetValPos() const { return GetLong(L"ValuePos"); }
    void SetMajorDivisions(long value) { (*this)["MajorDiv"] = value; }
    void SetMinorDivisions(long value) { (*this)["MinorDiv"] = value; }
    void SetUnitsScaleFactor(long value) { (*this)["scale"] = value; }
    void SetStartAngle(long value) { (*this)["StartAngle"] = value; }
    void SetEndAngle(long value) { (*this)["EndAngle"] = value; }
    void SetVDecimals(long value) { (*this)["VD"] = value; }
    void SetLDecimals(long value) { (*this)["LD"] = value; }

    wxString GetSymbolName() const { return m_symbolName; }
    void SetSymbolName(const wxString& name) { m_symbolName = name; }
    wxString GetTitle() const { return m_title; }
    void SetTitle(const wxString& title) { m_title = title; }

    /// End angle minus start angle; negative for an anticlockwise dial.
    long GetGaugeAngle() const { return GetEndAngle() - GetStartAngle(); }
    double GetStartAngleRad() const { return GetStartAngle() * 0.01745329; }
    double GetGaugeAngleRad() const { return GetGaugeAngle() * 0.01745329; }
    long GetTotalDivisions() const { return GetMajorDivisions() * GetMinorDivisions(); }

    /// Rebuilds m_gaugeNumbers from the range, divisions, scale and "LD"; always ends.
    virtual void SetGaugeNumbers();
    /// A value format fitting the width of the range.
    wxString GetFormat() const;
    wxString toString() const;
    /// The range with that database id (ranges not stored are never found); null when none.
    ColoredArea* GetColoredArea(int id);

    /// Orders descriptors by name, ignoring case.
    static int compare_function(QUORGaugeDesc** a, QUORGaugeDesc** b);

    /// Most scale number texts kept; a degenerate range stops there.
    static constexpr size_t MaxGaugeNumbers = 1000;

    wxArrayString m_gaugeNumbers;
    ColoredAreaRefArray m_coloredAreas;
    wxString m_symbolName;
    wxString m_title;

    /// Variant reads with the framework's conversions; absent or null gives empty or 0.
    wxString GetText(const wxString& key) const;
    long GetLong(const wxString& key) const;
    double GetReal(const wxString& key) const;
};

WX_DEFINE_ARRAY_PTR(QUORGaugeDesc*, QUORGaugeDescArray);
