// The replay controller: tool enabling gated on realtime records, the replay states over a recording
// player, the player's end event, seeks, and the speed and repeat a new player starts with.
#include "tests/support/LogWorld.h"

#include "loghistory/FilePlayCommander.h"

#include "common/EditorEvents.h"
#include "common/GeneralEvent.h"

#include <gtest/gtest.h>

using namespace lhtest;

namespace {
// Exercises FilePlayCommander without a worker thread or a window. A factory hands it a player
// that writes every request into a PlayerLog, and plain tools note what was done to them; tests
// call the controller or pass it events, then compare those notes. The log belongs to the rig and
// not to the player, so it carries on when Reset() makes a new player. Its -1 values mean that
// nothing was set yet.
struct PlayerLog
{
    std::vector<std::string> calls;
    int speed = -1;
    int repeat = -1;
    int position = -1;
};

/// A player whose worker state the test sets; it records what the controller asks.
class RecordingPlayer : public LogPlayerIF
{
public:
    explicit RecordingPlayer(PlayerLog& log) : m_log(log) {}
    void start(int priority) override
    {
        m_log.calls.push_back("start" + std::to_string(priority));
        m_log.repeat = 0; // as the thread player: every start begins with repeat off
        running = true;
    }
    void stop() override
    {
        m_log.calls.push_back("stop");
        running = false;
    }
    bool isRunning() override { return running; }
    // Pausing leaves `running` true, as a paused worker has not ended; the controller has to keep
    // the paused state itself.
    void pause() override { m_log.calls.push_back("pause"); }
    void resume() override { m_log.calls.push_back("resume"); }
    void setSpeed(unsigned char speed) override { m_log.speed = speed; }
    void setRepeat(bool repeat) override { m_log.repeat = repeat; }
    void setPosition(unsigned int rtIdx) override { m_log.position = int(rtIdx); }
    // Public so that a test can let the worker end without a stop() call.
    bool running = false;

private:
    PlayerLog& m_log;
};

// Stopped looks are counted rather than flagged, so a test can tell that one call brought exactly
// one more.
class Tool : public ReplayToolIF
{
public:
    explicit Tool(bool play = false) : m_play(play) {}
    void EnableTool(bool enable) override { enabled = enable; }
    void SetStoppedLook() override { ++stoppedLooks; }
    bool IsPlayTool() const override { return m_play; }
    bool enabled = false;
    int stoppedLooks = 0;

private:
    bool m_play;
};

struct Rig
{
    LogWorld w;
    LogHistoryMgr history{&w.rt, &w.st, &w.registry};
    PlayerLog log;
    RecordingPlayer* player = nullptr;
    wxEvtHandler target;
    // The factory captures the rig and keeps a plain pointer to the latest player for the tests.
    // `player` stays null until the controller asks for one, so it may be used only after Reset().
    FilePlayCommander commander{&history, &target,
                                [this](FilePlayCommander*, LogHistoryBase*, wxEvtHandler*) {
                                    player = new RecordingPlayer(log);
                                    return player;
                                }};
    Tool play{true}, stop, speed, repeat;

    void registerAll()
    {
        commander.registerTool("Play", &play);
        commander.registerTool("Stop", &stop);
        commander.registerTool("PlaySpeed", &speed);
        commander.registerTool("Repeat", &repeat);
    }
    // Three realtime records, numbered 0 to 2, are enough to open the gate on the tools and to
    // give the seek test a last position.
    void addRecords()
    {
        for (int i = 0; i < 3; ++i)
            history.process(w.record({{"rpm", double(i)}}), -1);
    }
};
} // namespace

TEST(FilePlayCommanderTest, EnablingNeedsRealtimeRecords)
{
    Rig r;
    r.registerAll();
    r.commander.enablePlayTool(true);
    r.commander.enableSpeedTool(true);
    r.commander.enableRepeatTool(true);
    // Stop is the one tool that can be enabled without records.
    r.commander.enableStopTool(true);
    EXPECT_FALSE(r.play.enabled);
    EXPECT_FALSE(r.speed.enabled);
    EXPECT_FALSE(r.repeat.enabled);
    EXPECT_TRUE(r.stop.enabled);

    r.addRecords();
    r.commander.enablePlayTool(true);
    EXPECT_TRUE(r.play.enabled);
    // Repeat was refused above and not asked for again, so it was enabled along with Play.
    EXPECT_TRUE(r.repeat.enabled);
    r.commander.enableTools(false);
    EXPECT_FALSE(r.play.enabled || r.stop.enabled || r.speed.enabled || r.repeat.enabled);

    // With the Play name holding no tool, enabling Play still enables Repeat; an unknown name nothing.
    r.commander.unregisterTool(&r.play);
    r.commander.enablePlayTool(true);
    EXPECT_FALSE(r.play.enabled);
    EXPECT_TRUE(r.repeat.enabled);
    Tool stranger;
    // Unregistering a tool that was never registered leaves the others in place.
    r.commander.unregisterTool(&stranger);
    Tool second;
    // A name holds one tool, so the second takes the place of the first and the first gets no more
    // calls.
    r.commander.registerTool("Stop", &second);
    r.commander.enableStopTool(true);
    EXPECT_TRUE(second.enabled);
    EXPECT_FALSE(r.stop.enabled);
}

TEST(FilePlayCommanderTest, ReplayStates)
{
    Rig r;
    r.registerAll();
    r.addRecords();
    // Before any player, Play only enables Stop.
    r.commander.Play();
    EXPECT_TRUE(r.stop.enabled);
    EXPECT_TRUE(r.log.calls.empty());

    r.commander.Reset();
    // Reset() is what creates the player; ASSERT guards the dereference further down.
    ASSERT_NE(r.player, nullptr);
    EXPECT_FALSE(r.commander.IsPlaying());
    r.commander.Play();
    EXPECT_TRUE(r.commander.IsPlaying());
    r.commander.Pause();
    // The second Pause() must not reach the player, so the list below holds a single "pause". The
    // Play() after it resumes instead of starting again.
    r.commander.Pause();
    EXPECT_FALSE(r.commander.IsPlaying());
    r.commander.Play();
    EXPECT_TRUE(r.commander.IsPlaying());
    EXPECT_EQ(r.log.calls, (std::vector<std::string>{"start50", "pause", "resume"}));

    // Paused while the worker ended meanwhile: Play starts anew.
    r.commander.Pause();
    r.player->running = false;
    r.commander.Play();
    // A resume would go to a worker that no longer exists.
    EXPECT_EQ(r.log.calls.back(), "start50");

    const int looks = r.play.stoppedLooks;
    r.commander.Stop();
    EXPECT_EQ(r.log.calls.back(), "stop");
    EXPECT_EQ(r.play.stoppedLooks, looks + 1);
    EXPECT_FALSE(r.commander.IsPlaying());
    // Stopping when already stopped still puts the Play button back to its stopped look.
    r.commander.Stop();
    EXPECT_EQ(r.play.stoppedLooks, looks + 2);
}

TEST(FilePlayCommanderTest, EndEventSeekAndSettingsOfANewPlayer)
{
    Rig r;
    r.registerAll();
    r.addRecords();
    // Chosen before any player exists: the new player takes them.
    r.commander.setReplaySpeed(4);
    r.commander.setRepeat(true);
    r.commander.Reset();
    EXPECT_EQ(r.log.speed, 4);
    EXPECT_EQ(r.log.repeat, 1);
    // With a player in place the speed is passed on at once, without another Reset().
    r.commander.setReplaySpeed(3);
    EXPECT_EQ(r.log.speed, 3);

    r.commander.Play();
    r.commander.Pause();
    GeneralEvent other;
    // The event's text decides: any other text leaves the pause as it is, while "SET_STOPPED" ends
    // it and resets the button once.
    other.SetString("SOMETHING");
    r.commander.ProcessEvent(other);
    EXPECT_TRUE(r.commander.isPaused());
    GeneralEvent end;
    end.SetString("SET_STOPPED");
    const int looks = r.play.stoppedLooks;
    r.commander.ProcessEvent(end);
    EXPECT_FALSE(r.commander.isPaused());
    EXPECT_EQ(r.play.stoppedLooks, looks + 1);

    SliderPosEvent seek;
    seek.SetPos(2);
    // The slider position goes to the player as it stands, as a record index.
    r.commander.ProcessEvent(seek);
    EXPECT_EQ(r.log.position, 2);

    // Emptying the history stops the replay before the packets go.
    r.commander.Play();
    // Makes sure the worker runs, or the check after emptying would pass without a stop.
    ASSERT_TRUE(r.player->running);
    // Only the history is called here, so the controller must learn of the emptying from it.
    r.history.emptyHistory();
    EXPECT_FALSE(r.player->running);
    EXPECT_EQ(r.log.calls.back(), "stop");

    // A reset over a history without records disables every tool.
    r.stop.enabled = r.play.enabled = true;
    r.commander.Reset();
    EXPECT_FALSE(r.play.enabled || r.stop.enabled);
}

TEST(FilePlayCommanderTest, RepeatChosenBeforePlayHoldsForEveryStart)
{
    Rig r;
    r.registerAll();
    r.addRecords();
    r.commander.Reset();
    r.commander.setRepeat(true);
    r.commander.Play();
    // The recording player turns repeat off in start(), so a 1 here means the controller sets
    // repeat after starting it. Setting it before the start would leave 0.
    EXPECT_EQ(r.log.repeat, 1) << "the player started by Play repeats as the button shows";
    r.commander.Stop();
    r.commander.Play();
    EXPECT_EQ(r.log.repeat, 1) << "a start after Stop repeats too";
    r.commander.Pause();
    r.commander.setRepeat(false);
    r.commander.Play();
    // A resume does not pass through start(), so the value set during the pause has to reach the
    // player by itself.
    EXPECT_EQ(r.log.repeat, 0) << "a resume keeps what was chosen while paused";
    EXPECT_EQ(r.log.calls.back(), "resume");
}
