// The check a curve definition passes before the curve editor switches to it: every symbol it names
// must exist in the symbol registry.
#pragma once

class QuorCurveDialogDesc;
class SymbolMgr;

class IValidator
{
public:
    virtual ~IValidator() = default;
    virtual bool validate() = 0;
};

class CurveDescValidator : public IValidator
{
public:
    /// Owns neither.
    CurveDescValidator(QuorCurveDialogDesc* curve, SymbolMgr* symbols) : m_curve(curve), m_symbols(symbols) {}

    /// Both bin symbols are looked at (one log line for each missing one); the realtime symbol the editor
    /// follows (the x one when given, else the y one) ends the check when missing. "SEQUENCE" as x bins
    /// (exact case) needs no symbol: the editor generates those values.
    bool validate() override;

private:
    QuorCurveDialogDesc* m_curve;
    SymbolMgr* m_symbols;
};
