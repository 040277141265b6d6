// The MSQ tune file reader: every constant of the file with its numbers, matched by name with the
// constants of a description and applied to the edited copy item by item; what cannot be applied is named,
// and so is every byte the file's constants give different values.
#pragma once
#include "common/QuorMatrix.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

class STDataMgrBase;
class STDataModelBase;
class Symbol;
class SymbolMgr;

/// One constant of an MSQ file as written: its name and its numbers row after row (a text the reader
/// cannot take as numbers leaves `numbers` empty and `text` set).
struct MsqConstant
{
    wxString name;
    std::vector<double> numbers;
    wxString text;
    bool numeric = true;
    /// The line of the file its element starts on (0 when not known), to name it among others.
    int line = 0;
};

class STDataIOMSQReader
{
public:
    /// Reads every constant of the file; false with the reason in getError() when the file cannot be
    /// read or is no MSQ document.
    bool read(const wxString& path);
    const wxString& getError() const { return m_error; }
    /// What the file's versionInfo says it was written for (empty when it says nothing): the firmware
    /// and the description's signature.
    const wxString& fileFirmware() const { return m_firmware; }
    const wxString& fileSignature() const { return m_signature; }
    /// How many of the file's constants name a constant of `symbols` and can be applied to it (see
    /// applyTo).
    size_t countKnown(SymbolMgr& symbols) const;
    const std::vector<MsqConstant>& constants() const { return m_constants; }
    /// The constant of that name, or null.
    const MsqConstant* find(const wxString& name) const;

    /// The numbers of the constant named as `symbol` is, laid out as the symbol's rows (its second
    /// dimension) and columns; null with the reason in `why` when the file has no such constant or gives it
    /// more than once, it holds another number of values or more rows or columns than a table holds.
    std::unique_ptr<QuorMatrix<double>> valuesFor(const Symbol& symbol, wxString* why = nullptr) const;

    /// What applying the file to a configuration did.
    struct Applied
    {
        /// The constants written whole into the edited copy, in file order.
        std::vector<const Symbol*> symbols;
        /// One line per constant left out, "name: why": the file's constants this description has not or
        /// cannot take (of a table, the first value not taken: a table is applied whole or not at all; a
        /// constant the file gives twice, each time, naming the other; one whose bytes lie past the pages a
        /// configuration holds), then the description's constants the file does not hold.
        wxArrayString leftOut;
        /// The file's constants among them that were not applied (the first lines of leftOut); the rest
        /// are the description's constants the file does not hold.
        size_t notApplied = 0;
        /// Of those, the constants that name nothing of the description (no byte could hold them).
        size_t unknownNames = 0;
        /// One line for each set of the file's values that give the same bits different values where one
        /// new value was taken: the values taken and the others, which gave what was held. The constants of
        /// the others are neither applied nor left out.
        wxArrayString aliases;
    };
    /// Writes every constant of the file that names a constant of `symbols` and whose every value the
    /// constant holds into the edited copy of `manager`; a constant with one value it cannot hold is left
    /// out whole. Values that share bits (aliases of one byte) are taken together: those that give the
    /// bits the manager's edited copy holds yield to one other value; two other values, or one alias
    /// refused, leave the bits as they are and each alias out. A table one of whose values is left out so
    /// is left out whole, and counts as refused for the values it shares bytes with.
    Applied applyTo(SymbolMgr& symbols, STDataMgrBase& manager) const;
    /// The same into a configuration image, whose bytes are what the aliases are judged against: every
    /// byte of an applied constant is marked as set by the file (dirty), whether or not it changed.
    Applied applyTo(SymbolMgr& symbols, STDataModelBase& model) const;
    /// What applyTo would apply and leave out over the bytes of `held` (every byte 0 without), with
    /// nothing written anywhere.
    Applied judge(SymbolMgr& symbols, const STDataModelBase* held = nullptr) const;

    /// Empty when every number (in the symbol's units) stands for a raw number of the symbol's element
    /// (Symbol::rawOfValue), else why the first that does not fails; the raw numbers go into `raws`.
    static wxString misfit(const Symbol& symbol, const std::vector<double>& numbers,
                           std::vector<double>* raws = nullptr);

private:
    /// Applies through `set` (symbol, row, column, value in the symbol's units, its raw number); the
    /// aliases of one byte are judged against the bytes of `held` (0 without). The bytes of every value
    /// written go into `given`.
    Applied apply(SymbolMgr& symbols, const STDataModelBase* held,
                  const std::function<void(const Symbol&, unsigned, unsigned, double, double)>& set,
                  std::set<std::pair<int, int>>* given) const;
    /// Why the constant cannot give `symbol` its values (no numbers, another count), empty when it can.
    static wxString countMisfit(const MsqConstant& constant, const Symbol& symbol);

    std::vector<MsqConstant> m_constants;
    wxString m_error;
    wxString m_firmware;
    wxString m_signature;
};
