// Start-up registration of the curve editor with the dashboard's widget factory.
#pragma once

/// Installs the creator of the curve editor (gauge type 16) and its default hot-key profile.
void InstallCurveEditors();
