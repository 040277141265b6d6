// Start-up registration of the needle, digital, arc-bar and text gauges: their entries in the realtime
// gauge factory's creator table and the seven-segment face their digits use.
#pragma once

/// Installs the creators of gauge types 0 (needle), 1 (digital), 2 (text) and 5 (arc bar) and registers
/// the "7 Segment" face. Call once at start-up, before the first gauge is made; calling again is harmless.
void RegisterNeedleDigitalArcTextGauges();
