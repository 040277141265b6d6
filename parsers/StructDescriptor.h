// The struct layouts read from the firmware's C headers: members packed without padding, struct
// variables with their element count.
#pragma once

#include "common/InsertionOrderHash.h"

#include <wx/object.h>
#include <wx/string.h>

#include <memory>
#include <vector>

class StructDescriptor;

class VariableDescriptor : public wxObject
{
public:
    /// Bytes the member occupies: count × size for an array, size otherwise.
    long long bytes() const { return m_isArray ? (long long)m_count * m_size : m_size; }

    wxString m_name;
    wxString m_type;
    bool m_isBasic = false;
    bool m_isArray = false;
    bool m_isStruct = false;
    int m_size = 0;
    int m_count = 0;
    /// The struct of a struct member; belongs to the header reader that found it.
    StructDescriptor* m_struct = nullptr;
    int m_offset = 0;
};

using VariablesArray = std::vector<VariableDescriptor>;

class StructDescriptor : public wxObject
{
public:
    /// Places the member at the current end and grows the struct by its bytes.
    void addVariable(VariableDescriptor& member);
    wxString toString() const;
    void printStructure() const;

    wxString m_name;
    VariablesArray m_variables;
    int m_size = 0;
};

using StructArray = std::vector<std::unique_ptr<StructDescriptor>>;

class StructureVar
{
public:
    long long size() const { return (long long)m_struct.m_size * m_count; }

    StructDescriptor m_struct;
    int m_count = 0;
};

using String2StructVarHash = InsertionOrderHash<wxString, StructureVar>;
