#include "parsers/StructDescriptor.h"

#include "common/Logger.h"

void StructDescriptor::addVariable(VariableDescriptor& member)
{
    member.m_offset = m_size;
    m_variables.push_back(member);
    m_size += int(member.bytes());
}

wxString StructDescriptor::toString() const
{
    wxString text = "struct " + m_name + " {\n";
    for (const VariableDescriptor& v : m_variables)
    {
        text += "\t" + v.m_type;
        if (v.m_isStruct && v.m_struct)
            text += " " + v.m_struct->m_name;
        text += "\t" + v.m_name;
        if (v.m_isArray && v.m_count != 0)
            text += wxString::Format("[%d]", v.m_count);
        text += wxString::Format(";\t/* starts_on %d */\n", v.m_offset);
    }
    text += "};";
    return text;
}

void StructDescriptor::printStructure() const
{
    Logger::log(LOG_MESSAGE, "StructDescriptor::printStructure() " + toString());
}
