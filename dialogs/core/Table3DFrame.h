// The frame a table editor opens for the 3-D view of its table: the view's editor above its button row,
// a fixed 600 x 600 window in the middle of the screen.
#pragma once

struct Table3DFrameRequest;
class wxWindow;

/// Opens the frame of the request's view beside its editor; the frame, or null without a view.
wxWindow* OpenTable3DFrame(const Table3DFrameRequest& request);
