#pragma once
// Screen and cursor arithmetic of the log graph's navigation: which records a zoom, a cursor move or a
// screen move shows, and where the cursor ends.  The window fetches and draws the ranges these give.
namespace loggraph {

struct RecordRange
{
    int from = -1;
    int to = -1;
};

// The range a zoom shows: span = ceil(r × n_s) records centred on the selection (a..b, or none with
// a = -1) or the cursor, kept inside r..N-1.
RecordRange ZoomRange(int records, int resolution, int screenDataCount, int cursor, int selA, int selB);

// Shifts the screen with the cursor's jump to `index`; the cursor is kept on screen.
struct CursorToPlan
{
    RecordRange screen;
    int cursor = -1;
};
CursorToPlan MoveCursorToPlan(int records, int resolution, int screenSpan, int left, int right, int cursor,
                              int index);

// The left index a screen move ends at, or -1 when the screen stays.
int MoveScreenLeft(int records, int resolution, int left, int right, int wanted);

// A cursor step of `steps` columns.
struct CursorStepPlan
{
    enum Kind
    {
        Stay,
        Jump,
        ScrollLeft,
        ScrollRight
    } kind = Stay;
    int cursor = -1;    // the cursor before it snaps to a column
    RecordRange screen; // the new screen (jump and scrolls); unchanged for Stay
    RecordRange fetch;  // records to fetch and draw (jump: all of the screen; scrolls: the new columns)
};
// `cursorPastMainWindow` answers the main-window test for the unscrolled cursor.  The cursor always ends
// inside r..N-1 and inside the screen, also at the log's ends and when the screen cannot move.
CursorStepPlan MoveCursorPlan(int records, int resolution, int screenSpan, int left, int right, int cursor,
                              int steps, bool cursorPastMainWindow = false);

} // namespace loggraph
