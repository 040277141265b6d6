// Configuration image helpers.
#include "data/STDataHelpers.h"
#include "common/Logger.h"
#include "common/Math.h"
#include "data/symbols/SymbolMgr.h"
#include "parsers/MTConfigData.h"

#include <wx/tokenzr.h>

// Moves configuration values between images and other forms: into named variables, into a list of
// differing bytes, and from hexadecimal text into array elements. The three methods are
// independent, share no state and work on models the caller owns. Table entries without a symbol
// are skipped, as are pages or array entries that cannot be handled, so one bad item does not stop
// the rest.
void STDataHelper::fillVariableHashFromModel(const STDataModelBase& model, const SymbolTable& symbols,
                                             VariableDataDH& out, bool raw)
{
    // The value accessors are not const (formulas may be evaluated); reading changes nothing.
    STDataModelBase& source = const_cast<STDataModelBase&>(model);
    for (const auto& entry : symbols)
    {
        if (!entry.second)
            continue;
        out.addValue(entry.first,
                     raw ? source.getRawData(*entry.second) : source.getViewerData(*entry.second, 0, 0));
    }
}

// A page missing from the result is either equal in both images or could not be compared; the
// caller cannot tell which from the result alone.
IntToIntSetHash STDataModelHelper::compare(STDataModelBase* a, STDataModelBase* b, const wxArrayInt& pages)
{
    IntToIntSetHash differences;
    if (!a || !b)
        return differences;
    for (int page : pages)
    {
        const unsigned char* first = a->getRawBuffer(page);
        const unsigned char* second = b->getRawBuffer(page);
        if (!first || !second)
            continue;
        const int size = a->getPageSize(page);
        if (size != b->getPageSize(page))
            continue;
        // The page entry is created by its first difference, so equal pages add no empty set.
        // Bytes 01 02 03 against 01 FF 03 give the page the single offset 1.
        for (int offset = 0; offset < size; ++offset)
            if (first[offset] != second[offset])
                differences[page].insert(offset);
    }
    return differences;
}

void UserDataLoader::loadToModel(const std::vector<UserDataDesc>& entries, SymbolMgr& symbols,
                                 STDataModelBase* model)
{
    if (!model)
        return;
    for (const UserDataDesc& entry : entries)
    {
        const Symbol* symbol = symbols.getSymbol(entry.m_symbolName);
        if (!symbol || symbol->m_order == 0)
            continue;
        const long count = static_cast<long>(symbol->m_shape[0]) * symbol->m_shape[1];
        wxArrayString pieces = wxStringTokenize(entry.m_bytes, " ", wxTOKEN_STRTOK);
        for (size_t j = 0; j < pieces.GetCount(); ++j)
        {
            // The elements before this one are already written and stay so; stopping here also
            // keeps the warning to one per entry. Too few pieces give no warning and leave the
            // remaining elements as they were.
            if (static_cast<long>(j) >= count)
            {
                Logger::log(LOG_WARNING,
                            "-----UserDataLoader::loadToModel() - " + entry.m_symbolName +
                                wxString::Format(" user data size mismatch ( symbol: %d, user: %d )",
                                                 static_cast<int>(count),
                                                 static_cast<int>(pieces.GetCount())));
                break;
            }
            // A piece is one element's raw number in hexadecimal; a 16-bit or signed element takes its
            // bytes most significant first, as the model reads it.
            const int size = symbol->elementSize();
            const unsigned long number = static_cast<unsigned long>(Math::hex2int(pieces[j]));
            const int element = symbol->m_offset + static_cast<int>(j) * size;
            // With two-byte elements at offset 10, piece 3 being 1A2B starts at byte 16: 1A goes
            // to 16 and 2B to 17.
            for (int i = 0; i < size; ++i)
                model->setRawData(static_cast<unsigned char>((number >> (8 * (size - 1 - i))) & 0xFF),
                                  symbol->m_pageNo, element + i, USER);
        }
    }
}
