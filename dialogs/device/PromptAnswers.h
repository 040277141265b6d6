// The answers of the device prompts by name: what the user chose in "Save Config Warning", "Boot Mode
// Detected" and "Trigger Frame Mode detected", and how a dialog's result id maps onto them.
#pragma once

/// "Save Config Warning": what to do when the configuration cannot be saved in its own format.
enum class SaveConfigAnswer
{
    WebTool,    ///< "Firmware web tool"
    Download,   ///< "Config Download" (online)
    DownloadTo, ///< "Config Download To ..." (online)
    MsqExport,  ///< "MSQ export" of what the program holds
    Cancel      ///< "Cancel", Escape or the window closed
};

/// "Boot Mode Detected" and "Trigger Frame Mode detected": keep the device in its mode or take it out.
enum class ModeAnswer
{
    Stay,  ///< "Stay"
    Leave, ///< "Leave"
    Closed ///< the question was closed without an answer
};

/// The answer a "Save Config Warning" dialog's result id stands for.
SaveConfigAnswer saveConfigAnswerOf(int result);
/// The answer a mode prompt's result id stands for.
ModeAnswer modeAnswerOf(int result);
