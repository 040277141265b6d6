// The editor definitions that the ECU description declares: tables, super tables, table mappers, curves,
// super curves and interpolation widgets, with the registry record that names each of them.
#pragma once

#include <wx/arrstr.h>
#include <wx/dynarray.h>
#include <wx/hashmap.h>
#include <wx/object.h>
#include <wx/string.h>

class QuorTableDesc : public wxObject
{
public:
    QuorTableDesc() = default;
    ~QuorTableDesc() override = default;

    wxString xSTSymbol, xRTSymbol, ySTSymbol, yRTSymbol, zSTSymbol, zRTSymbol;
    wxString title, name, twinName;
    double largeCellStep = 1.0;
    double smallCellStep = 1.0;
    bool is3D = false;
    int numberWidth = 3;
    int numberPrecision = 0;
    bool useTableMapper = false;

    /// The name, title and the five axis and cell symbols, each as "key: value;".
    wxString toString() const;

    wxDECLARE_DYNAMIC_CLASS(QuorTableDesc);
};

class SuperTableRecord
{
public:
    SuperTableRecord(const wxString& table = wxString(), const wxString& condition = wxString())
        : m_table(table), m_condition(condition)
    {
    }
    wxString m_table;
    wxString m_condition;
};
WX_DECLARE_OBJARRAY(SuperTableRecord, SuperTableRecordArray);

class SuperTableDescriptor : public wxObject
{
public:
    SuperTableDescriptor() = default;
    ~SuperTableDescriptor() override = default;

    wxString name;
    SuperTableRecordArray records;
    bool is3D = false;
};

class TblMapDesc : public wxObject
{
public:
    TblMapDesc() = default;
    ~TblMapDesc() override = default;

    wxString name;
    wxString ySymbol, yCaption, xSymbol, xCaption;
    wxArrayString tables;
};

class QuorCurveDialogDesc : public wxObject
{
public:
    QuorCurveDialogDesc() = default;
    ~QuorCurveDialogDesc() override = default;

    wxString name, title, helpTopic, xColumnLabel, xFormat, yColumnLabel, yFormat;
    wxString xBinSymbol, xRealTimeSymbol, yBinSymbol, yRealTimeSymbol, gauge;
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    bool xBinsReadOnly = false;
    int xPointCount = 0;
    int yPointCount = 0;
    bool horizontalHelpLine = false;
    bool verticalHelpLine = false;
    double xSteps[2] = {0, 0};
    double ySteps[2] = {0, 0};
};

class SuperCurveRecord
{
public:
    SuperCurveRecord(const wxString& curve = wxString(), const wxString& condition = wxString())
        : m_curve(curve), m_condition(condition)
    {
    }
    wxString m_curve;
    wxString m_condition;
};
WX_DECLARE_OBJARRAY(SuperCurveRecord, SuperCurveRecordArray);

class SuperCurveDescriptor : public wxObject
{
public:
    SuperCurveDescriptor() = default;
    ~SuperCurveDescriptor() override = default;

    wxString name;
    SuperCurveRecordArray records;
};

class InterpolationWidgetInputField
{
public:
    enum FieldType
    {
        NUMBER = 0,
        VARIABLE = 1,
        EXPRESSION = 2,
        INVALID = 3
    };
    static wxString typeText(int type);

    int type = NUMBER;
    wxString label;
    wxString value;
    wxString expression;
};

class InterpolationWidgetAxis
{
public:
    wxString caption;
    wxString unit;
    wxString text;
    double min = 0;
    double max = 0;
    int pointCount = 0;
};

class InterpolationWidgetDescriptor : public wxObject
{
public:
    InterpolationWidgetDescriptor() = default;
    ~InterpolationWidgetDescriptor() override = default;

    /// Multi-line dump for the log.
    wxString toString() const;

    wxString id, title, realtime;
    InterpolationWidgetAxis xAxis, yAxis;
    InterpolationWidgetInputField x0, x1, y0, y1;
};

/// One entry of the editor registry: the kind ("table", "curve", "dialog" ...) and the definition, which
/// the record does not own.
class UserConfigGaugeDesc
{
public:
    wxString m_kind;
    wxObject* m_object = nullptr;
};

/// Carries one text as a framework object: the name of a dialog the program builds itself.
class StringObject : public wxObject
{
public:
    explicit StringObject(const wxString& text = wxString()) : m_text(text) {}
    wxString m_text;
};

WX_DECLARE_STRING_HASH_MAP(QuorTableDesc*, QuorTableDescH);
WX_DECLARE_STRING_HASH_MAP(SuperTableDescriptor*, SuperTableDescriptorH);

/// Table descriptors by name with one setter per key of the table section. It does not own the
/// descriptors; every setter leaves a name without a descriptor alone.
class QuorTableDescList
{
public:
    QuorTableDescList() = default;
    QuorTableDescList(const QuorTableDescList&) = delete;
    QuorTableDescList& operator=(const QuorTableDescList&) = delete;

    /// A fresh descriptor with the defaults, stored under the name (the caller deletes it).
    QuorTableDesc* add(const wxString& name, const wxString& title);
    void setX(const wxString& name, const wxString& st, const wxString& rt);
    void setY(const wxString& name, const wxString& st, const wxString& rt);
    void setZ(const wxString& name, const wxString& st);
    void setNumberWidth(const wxString& name, int width);
    void setNumberPrec(const wxString& name, int precision);
    void setSmallCellStep(const wxString& name, double step);
    void setLargeCellStep(const wxString& name, double step);
    QuorTableDesc* find(const wxString& name) const;

    QuorTableDescH m_tables;
};
WX_DECLARE_STRING_HASH_MAP(TblMapDesc*, TblMapDescHash);
WX_DECLARE_STRING_HASH_MAP(QuorCurveDialogDesc*, QuorCurveDialogDescH);
WX_DECLARE_STRING_HASH_MAP(SuperCurveDescriptor*, SuperCurveDescriptorH);
WX_DECLARE_STRING_HASH_MAP(InterpolationWidgetDescriptor*, InterpolationWidgetDescH);
WX_DECLARE_STRING_HASH_MAP(UserConfigGaugeDesc, UserConfigGaugeDescHash);
