// What a log opened in a frame of its own shows: the log's history, the gauge stores and the widget
// factories in the frame's own registry, and one gauge (the multi-channel log graph unless another type
// is asked for) drawn from the log's first record.
#pragma once

/// Installs the builder the per-log frames use to show their log.
void InstallLogFrameView();
