// A window that can go full screen; a gauge page toggles full screen through the top window when it has this.
#pragma once

class FullScreenableIF
{
public:
    virtual ~FullScreenableIF() = default;
    virtual void SetFullScreen(bool flag) = 0;
    virtual void ToggleFullScreen() = 0;
    virtual bool IsFullScreen() = 0;
};
