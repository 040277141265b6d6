// Start-up registration of the flag-state gauge and the value-history graphs with the widget factory.
#pragma once

/// Installs the creators of gauge types 3 (history graph), 4 (flag state) and 50 (OpenGL history graph).
void RegisterFlagAndGraphGauges();
