// Gives the toolbar tables their makers: every tool type of the stored layouts and the replay position
// slider.
#pragma once

void RegisterToolBarTools();
