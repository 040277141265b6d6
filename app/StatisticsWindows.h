// The main window's log statistics commands: the VE, boost reference and spark statistics windows, each
// on a private copy of the log history.
#pragma once

class MainFrame;
class MTConfigData;
class QuorTableDesc;
class wxString;
class wxWindow;

enum class StatisticsKind
{
    VE,
    Boost,
    Spark
};

/// Gives an open window of the kind the focus, or opens one; false when nothing could open (no ECU
/// description or log, no table the window can use), with the reason in a box and in the user log.
bool OpenStatisticsWindow(MainFrame* frame, StatisticsKind kind);
/// The table editor `name` of the description, else the first whose cells are the symbol `cells` (for a
/// description that names its tables otherwise than the k7's); null when there is neither.
QuorTableDesc* FindTableDesc(MTConfigData& description, const wxString& name, const wxString& cells);
/// The open window of the kind, or null (also for one that has let go of its description and waits to go).
wxWindow* FindStatisticsWindow(StatisticsKind kind);
/// A statistics window closed: offline, the replay tools and the log position come back on a fresh replay
/// of the log. The main window binds it once.
void StatisticsWindowClosed(MainFrame* frame);
/// Closes every statistics window at once, letting go of the ECU description they show.
void CloseStatisticsWindows();
/// The statistics windows close whenever the ECU description is about to be replaced (once per program).
void InstallStatisticsWindows();
