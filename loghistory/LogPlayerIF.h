// LogPlayerIF: what the replay controller asks of a log player (a worker that posts the stored
// packets one by one into the road of live data).
#pragma once

class LogPlayerIF
{
public:
    virtual ~LogPlayerIF() = default;
    /// Starts the worker at a priority from 0 to 100; nothing when it runs already.
    virtual void start(int priority) = 0;
    /// Ends the worker and sends the position back to the first packet.
    virtual void stop() = 0;
    virtual bool isRunning() = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    /// 1, 2 or 4; any other value plays at 1.
    virtual void setSpeed(unsigned char speed) = 0;
    virtual void setRepeat(bool repeat) = 0;
    /// Seeks to a realtime record index.
    virtual void setPosition(unsigned int rtIdx) = 0;
};

/// A replay tool as the controller sees it: a tool bar button it enables and, for Play, shows stopped.
class ReplayToolIF
{
public:
    virtual ~ReplayToolIF() = default;
    virtual void EnableTool(bool enable) = 0;
    /// Play only: back to the play image and the "Play" help text.
    virtual void SetStoppedLook() {}
    virtual bool IsPlayTool() const { return false; }
};
