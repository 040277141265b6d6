// DefinesConverter: the firmware define sets by name, as bit fields and as test cases of bit ids.
#pragma once

#include "common/Containers.h"

#include <cstdint>
#include <vector>

namespace inifiles {

class DefinesConverter
{
public:
    DefinesConverter();
    virtual ~DefinesConverter() = default;

    /// The bits of the known defines set true; unknown names and false flags add nothing.
    uint32_t convert(const BoolHash& defines) const;
    /// Bit id → 0/1 to define name → flag; unknown ids are skipped.
    BoolHash convert(const Int2IntHash& ids) const;
    std::vector<BoolHash> convert(const std::vector<Int2IntHash>& cases) const;

    void print(const BoolHash& defines) const;
    void print(const std::vector<BoolHash>& sets) const;

    /// The name a bit id converts back to; empty for an unknown id.
    wxString nameOf(int id) const;
    /// The bit of a define name; 0 for an unknown name.
    uint32_t bitOf(const wxString& name) const;

private:
    void mapDefinesIdsToNames();
    void mapDefinesNamesToIds();

    String2IntHash mNameToId;
    Int2StringHash mIdToName;
};

} // namespace inifiles
