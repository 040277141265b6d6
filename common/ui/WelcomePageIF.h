// The main window's start page as its layout handler sees it: a page that lists recent files.
#pragma once

class WelcomePageIF
{
public:
    virtual ~WelcomePageIF() = default;
    /// Refills the recent-file lists from the recent-files store.
    virtual void rebuildRecentItems() = 0;
};
