// The web pages of the running program: guide links to the web open in the program's browser window
// where a page engine runs, else in the user's browser.
#pragma once

/// Installs the browser window as the opener of web pages (at start-up).
void RegisterWebWindows();
