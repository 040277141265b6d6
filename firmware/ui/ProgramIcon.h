// The program's icon on the firmware windows, read from the icons folder when the file is there.
#pragma once

class wxTopLevelWindow;

void setProgramIcon(wxTopLevelWindow* window);
