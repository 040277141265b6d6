// Start-up registration of the gauges that show several values at once: their entries in the realtime
// gauge factory's creator table.
#pragma once

/// Installs the creators of gauge types 8 (differential), 13 (columns) and 15 (custom value) and the
/// differential gauge's shipped hot keys. Call once at start-up, before the first gauge is made; calling
/// again is harmless.
void RegisterMultiSymbolGauges();
