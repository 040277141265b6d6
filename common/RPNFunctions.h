// Function tokens of the RPN formula evaluator: table files, floor, running sum, logarithms,
// interpolation over the ECU's curves and tables, an eight-way selector and GPS distance and course.
#pragma once
#include "common/RPNTokens.h"

#include <functional>

class VariableData;

/// The process-wide variable source of the interpolation functions (the configuration image once the
/// application has created it). Shared by the parsers of every thread, so every use holds its lock.
class RPNStaticVariables
{
public:
    /// Installs the source (not owned); null removes it. Waits until no function is reading the old one.
    static void set(VariableData* source);
    static bool isSet();
    /// Runs `use` with the source under the lock; false without running it when no source is set.
    static bool with(const std::function<void(VariableData&)>& use);
};

class ExpressionFunction : public ExpressionBase
{
public:
    wxString toString() const override { return m_spelling; }

protected:
    explicit ExpressionFunction(const char* spelling) : ExpressionBase(TT_FUNCTION), m_spelling(spelling) {}

private:
    wxString m_spelling;
};

/// table(index, "file"): a value of a table file of the configuration folder.
class ExpressionFvTable : public ExpressionFunction
{
public:
    ExpressionFvTable() : ExpressionFunction("table") {}
    void interpret(RPNStack& stack) override;

    /// Loads the table file into the shared store; false when the name is refused or the file cannot be read.
    static bool doRead(const wxString& fileName);
    /// The value at the index of a loaded table; -1 with an error line when there is none.
    static double get(const wxString& fileName, int index);
    /// Drops every loaded table, so that changed files are read again.
    static void clearTables();
    /// True for a plain file name: no folder separators, no "..", not empty.
    static bool isSafeFileName(const wxString& fileName);
};

class ExpressionFvFloor : public ExpressionFunction
{
public:
    ExpressionFvFloor() : ExpressionFunction("floor") {}
    void interpret(RPNStack& stack) override;
};

class ExpressionFvSum : public ExpressionFunction
{
public:
    ExpressionFvSum() : ExpressionFunction("sum") {}
    void interpret(RPNStack& stack) override;
    /// Adds x to the running total and gives the new total.
    double add(double x)
    {
        m_total += x;
        return m_total;
    }

private:
    double m_total = 0;
};

class ExpressionFvLog2 : public ExpressionFunction
{
public:
    ExpressionFvLog2() : ExpressionFunction("log2") {}
    void interpret(RPNStack& stack) override;
    /// Throws ExpError::VariableException for an argument outside the function's domain.
    static double compute(double x);
};

class ExpressionFvLn : public ExpressionFunction
{
public:
    ExpressionFvLn() : ExpressionFunction("ln") {}
    void interpret(RPNStack& stack) override;
    /// Throws ExpError::VariableException for an argument outside the function's domain.
    static double compute(double x);
};

class ExpressionFvExp : public ExpressionFunction
{
public:
    ExpressionFvExp() : ExpressionFunction("exp") {}
    void interpret(RPNStack& stack) override;
    /// Throws ExpError::VariableException for an argument outside the function's domain.
    static double compute(double x);
};

class ExpressionFvInterpolate : public ExpressionFunction
{
public:
    ExpressionFvInterpolate() : ExpressionFunction("interpolate") {}
    void interpret(RPNStack& stack) override;
    static double compute(double x1, double x2, double y1, double y2, double x);
};

class ExpressionFvInterpolate2D : public ExpressionFunction
{
public:
    ExpressionFvInterpolate2D() : ExpressionFunction("interpolate2d") {}
    void interpret(RPNStack& stack) override;
};

class ExpressionFvInterpolate3D : public ExpressionFunction
{
public:
    ExpressionFvInterpolate3D() : ExpressionFunction("interpolate3d") {}
    void interpret(RPNStack& stack) override;
};

class ExpressionFvSwitchCase8 : public ExpressionFunction
{
public:
    ExpressionFvSwitchCase8() : ExpressionFunction("switchCase8") {}
    void interpret(RPNStack& stack) override;
    /// `args` holds the selector, then value0 to value7; throws ExpError::VariableException for a selector
    /// outside 0 to 7.
    static double compute(const double* args);
};

/// Distance in metres from the previous position fed to this token (0 for the first position).
class ExpressionFvGetGPSDistance : public ExpressionFunction
{
public:
    ExpressionFvGetGPSDistance() : ExpressionFunction("getGpsDistance") {}
    void interpret(RPNStack& stack) override;
    double next(double lat, double lon);

private:
    bool m_havePrevious = false;
    double m_prevLat = 0;
    double m_prevLon = 0;
};

/// Course in degrees (0 north, 90 east) from the previous position fed to this token.
class ExpressionFvGetGPSCourse : public ExpressionFunction
{
public:
    ExpressionFvGetGPSCourse() : ExpressionFunction("getGpsCourse") {}
    void interpret(RPNStack& stack) override;
    double next(double lat, double lon);

private:
    bool m_havePrevious = false;
    double m_prevLat = 0;
    double m_prevLon = 0;
    double m_lastCourse = 0;
};
