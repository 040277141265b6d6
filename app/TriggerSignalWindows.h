// Plugs the trigger-signal generator into the main window's Tools menu: "Generate Trigger waw" writes the
// WAV file of the "trigger.ini" in a folder the user picks; also the trigger play frame and the spark tester.
#pragma once

void RegisterTriggerSignalWindows();
