#include "widgets/QUORGaugeDesc.h"

#include <wx/arrimpl.cpp>

#include <cmath>
#include <cstdlib>

WX_DEFINE_OBJARRAY(ColoredAreaRefArray);

void ColoredArea::Set(const ColoredArea* other)
{
    if (other != nullptr)
        *this = *other;
}

QUORGaugeDesc::QUORGaugeDesc() : m_title("QUOR")
{
    (*this)["name"] = wxString("defaultgauge");
    (*this)["type"] = wxString();
    (*this)["unit"] = wxString();
    (*this)["numformat"] = wxString("%.0f");
    (*this)["Lo"] = 0.0;
    (*this)["Hi"] = 1000.0;
    (*this)["MajorDiv"] = 10L;
    (*this)["MinorDiv"] = 5L;
    (*this)["scale"] = 1L;
    (*this)["StartAngle"] = 135L;
    (*this)["EndAngle"] = 405L;
    (*this)["VD"] = 0L;
    (*this)["LD"] = 1L;
}

QUORGaugeDesc::QUORGaugeDesc(const QUORGaugeDesc* other)
{
    Set(other);
}

void QUORGaugeDesc::Set(const QUORGaugeDesc* other)
{
    if (other == nullptr || other == this)
        return;
    m_coloredAreas.Clear();
    for (size_t i = 0; i < other->m_coloredAreas.GetCount(); ++i)
        m_coloredAreas.Add(other->m_coloredAreas[i]);
    wxVariantHash::operator=(*other);
}

wxString QUORGaugeDesc::GetText(const wxString& key) const
{
    auto it = find(key);
    return it == end() || it->second.IsNull() ? wxString() : it->second.MakeString();
}

long QUORGaugeDesc::GetLong(const wxString& key) const
{
    auto it = find(key);
    if (it == end() || it->second.IsNull())
        return 0;
    const wxVariant& v = it->second;
    const wxString type = v.GetType();
    if (type == "double")
    {
        const double d = v.GetDouble();
        return std::isfinite(d) ? static_cast<long>(d) : 0;
    }
    if (type == "string")
        return std::strtol(v.GetString().utf8_str(), nullptr, 10);
    long value = 0;
    return v.Convert(&value) ? value : 0;
}

double QUORGaugeDesc::GetReal(const wxString& key) const
{
    auto it = find(key);
    if (it == end() || it->second.IsNull())
        return 0.0;
    const wxVariant& v = it->second;
    if (v.GetType() == "string")
        return std::strtod(v.GetString().utf8_str(), nullptr);
    double value = 0.0;
    return v.Convert(&value) ? value : 0.0;
}

void QUORGaugeDesc::SetGaugeNumbers()
{
    m_gaugeNumbers.Clear();
    const double lo = GetMinValue();
    const double hi = GetMaxValue();
    const long scale = GetUnitsScaleFactor();
    const long major = GetMajorDivisions();
    const double step = ((hi - lo) / scale) / major;
    double v = lo / scale;
    const double endValue = hi / scale;
    const wxString format = wxString::Format("%%.%ldf", GetLDecimals());
    // A zero scale, Hi equal to Lo or a negative division count would never reach the end by
    // stepping; the list then holds what was produced up to the cap (at least the first text).
    while (endValue >= v && m_gaugeNumbers.GetCount() < MaxGaugeNumbers)
    {
        m_gaugeNumbers.Add(wxString::Format(format, v));
        const double next = v + step;
        if (!(next > v))
            break;
        v = next;
    }
}

wxString QUORGaugeDesc::GetFormat() const
{
    const double range = GetMaxValue() - GetMinValue();
    if (range > 1000)
        return "%.0f";
    if (range > 100)
        return "%3.1f";
    if (range > 10)
        return "%2.2f";
    if (range > 0.1)
        return "%1.2f";
    return "%.0f";
}

wxString QUORGaugeDesc::toString() const
{
    wxString text =
        wxString::Format("Name : %s \nSymbol Name : %s \nMin Value : %f \nMax Value : %f \nScale factor: %i "
                         "\nMajor divisions: %i \n",
                         GetName(), m_symbolName, GetMinValue(), GetMaxValue(),
                         static_cast<int>(GetUnitsScaleFactor()), static_cast<int>(GetMajorDivisions()));
    for (size_t i = 0; i < m_coloredAreas.GetCount(); ++i)
        text += wxString::Format("min value : %f; max value : %f; ", m_coloredAreas[i].m_min,
                                 m_coloredAreas[i].m_max) +
                "\n";
    return text;
}

ColoredArea* QUORGaugeDesc::GetColoredArea(int id)
{
    if (id == -1)
        return nullptr;
    for (size_t i = 0; i < m_coloredAreas.GetCount(); ++i)
        if (m_coloredAreas[i].m_id == id)
            return &m_coloredAreas[i];
    return nullptr;
}

int QUORGaugeDesc::compare_function(QUORGaugeDesc** a, QUORGaugeDesc** b)
{
    return (*a)->GetName().CmpNoCase((*b)->GetName());
}
