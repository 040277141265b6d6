// Plugs the SD-card windows into the main window's SD-card menu: the card overview on the connected ECU,
// the overview of a card image file, and the logging director behind start, stop and erase.
#pragma once

void RegisterSDCardWindows();
