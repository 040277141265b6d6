// The table-file function of the Evaluation statement evaluator: table("file", index) reads a value of a
// numeric table file of the configuration folder; loaded tables are kept for the whole run.
#pragma once
#include "common/Eval.h"

class TableFunction : public FunctionBase
{
public:
    TableFunction() = default;
    ~TableFunction() override = default;

    FunctionBase* Create() override { return new TableFunction; }
    /// The table value for the current parameters (one file name, one index); -1 on any failure.
    double exec() override;

    /// Reads the file of the configuration folder into the shared registry, replacing an earlier table of
    /// that name; false (registry unchanged) when the name is refused or the file cannot be opened.
    static bool doRead(const wxString& name);
    /// The tokens of one table-file line.
    static wxArrayString parseLine(const wxString& line);
    static double get(const wxString& name, unsigned short index);
    /// Drops every loaded table.
    static void clearTables();
};
