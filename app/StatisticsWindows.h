// The main window's log statistics commands: the VE, boost reference and spark statistics windows, each
// on a private copy of the log history.
#pragma once

class MainFrame;
class wxWindow;

enum class StatisticsKind
{
    VE,
    Boost,
    Spark
};

/// Gives an open window of the kind the focus, or opens one; false when nothing could open (no ECU
/// description, no table, no answer whether the ECU runs alpha-N), with the reason in the user log.
bool OpenStatisticsWindow(MainFrame* frame, StatisticsKind kind);
/// The open window of the kind, or null.
wxWindow* FindStatisticsWindow(StatisticsKind kind);
