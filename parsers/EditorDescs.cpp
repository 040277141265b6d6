/*
 * Turns editor definitions into text and keeps table descriptors reachable by name while their
 * settings arrive one at a time. add allocates a descriptor with its defaults and stores the
 * pointer in m_tables; the setters then look it up through find and change it in place. A setter
 * called before add for its name has no effect, so add must come first.
 */
#include "parsers/EditorDescs.h"

#include <wx/arrimpl.cpp>

// These macros generate the array method bodies, so wx/arrimpl.cpp must be included above them and
// the record types must be complete here.
WX_DEFINE_OBJARRAY(SuperTableRecordArray);
WX_DEFINE_OBJARRAY(SuperCurveRecordArray);

wxString InterpolationWidgetInputField::typeText(int type)
{
    switch (type)
    {
    case NUMBER:
        return "NUMBER";
    case VARIABLE:
        return "VARIABLE";
    case EXPRESSION:
        return "EXPRESSION";
    default:
        return "INVALID";
    }
}

wxString InterpolationWidgetDescriptor::toString() const
{
    wxString text = "id: " + id + "\ntitle: " + title + "\nrealtime: " + realtime + "\n";
    // Pointers avoid copying the four fields, and the order of this list is their order in the
    // dump.
    const std::pair<const char*, const InterpolationWidgetInputField*> fields[] = {
        {"x0", &x0}, {"x1", &x1}, {"y0", &y0}, {"y1", &y1}};
    for (const auto& field : fields)
    {
        text += wxString(field.first) +
                " type: " + InterpolationWidgetInputField::typeText(field.second->type) +
                ", label: " + field.second->label + ", value: " + field.second->value +
                ", expression: " + field.second->expression + "\n";
    }
    return text;
}

wxIMPLEMENT_DYNAMIC_CLASS(QuorTableDesc, wxObject);

wxString QuorTableDesc::toString() const
{
    return "name: " + name + ";" + "title: " + title + ";" + "xSTSymbol: " + xSTSymbol + ";" +
           "xRTSymbol: " + xRTSymbol + ";" + "ySTSymbol: " + ySTSymbol + ";" + "yRTSymbol: " + yRTSymbol +
           ";" + "zSTSymbol: " + zSTSymbol + ";";
}

QuorTableDesc* QuorTableDescList::add(const wxString& name, const wxString& title)
{
    auto* desc = new QuorTableDesc();
    desc->name = name;
    desc->title = title;
    // Adding a name again puts the new descriptor in the map without deleting the earlier one,
    // which stays with the caller who received it.
    m_tables[name] = desc;
    return desc;
}

QuorTableDesc* QuorTableDescList::find(const wxString& name) const
{
    // Indexing with operator[] would insert a null entry for an unknown name; find leaves the map
    // unchanged.
    auto it = m_tables.find(name);
    return it == m_tables.end() ? nullptr : it->second;
}

void QuorTableDescList::setX(const wxString& name, const wxString& st, const wxString& rt)
{
    if (QuorTableDesc* d = find(name))
    {
        d->xSTSymbol = st;
        d->xRTSymbol = rt;
    }
}

void QuorTableDescList::setY(const wxString& name, const wxString& st, const wxString& rt)
{
    if (QuorTableDesc* d = find(name))
    {
        d->ySTSymbol = st;
        d->yRTSymbol = rt;
    }
}

void QuorTableDescList::setZ(const wxString& name, const wxString& st)
{
    if (QuorTableDesc* d = find(name))
        d->zSTSymbol = st;
}

void QuorTableDescList::setNumberWidth(const wxString& name, int width)
{
    if (QuorTableDesc* d = find(name))
        d->numberWidth = width;
}

void QuorTableDescList::setNumberPrec(const wxString& name, int precision)
{
    if (QuorTableDesc* d = find(name))
        d->numberPrecision = precision;
}

void QuorTableDescList::setSmallCellStep(const wxString& name, double step)
{
    if (QuorTableDesc* d = find(name))
        d->smallCellStep = step;
}

void QuorTableDescList::setLargeCellStep(const wxString& name, double step)
{
    if (QuorTableDesc* d = find(name))
        d->largeCellStep = step;
}
