// "Check Status" as the core decides it, over what the probe meets: a server that answers, one that
// refuses, one that ended the connection, one that stays silent. The panel is a view that records
// what it is asked to show; the probe keeps its states in the windows' own state machine
// (net::SocketStateMachine), and the test plays the network's answers to it, which come from
// beyond this machine; the timer's end is played too.
#include "net/SocketStateMachine.h"
#include "net/StatusCheck.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

std::vector<std::string> record;

class RecordingPanel : public net::StatusPanelView
{
public:
    void setAddressText(const std::string &text) override { record.push_back("address " + text); }
    void showOutcome(bool online) override { record.push_back(online ? "Online" : "Offline"); }
};

// A probe whose connection the test answers.
class PlayedProbe : public net::StatusProbe
{
public:
    void Connect() override
    {
        record.push_back("connect " + RemoteHost + ":" + std::to_string(RemotePort));
        machine.connect(true);
        if (refuseAtOnce) // no socket to be had: in error before Connect returns
            machine.failed();
    }
    void Close() override { machine.close(); }
    int State() const override { return machine.state(); }
    void startWaitTimer(int milliseconds) override
    {
        record.push_back("wait " + std::to_string(milliseconds));
    }
    void stopWaitTimer() override { record.push_back("stop waiting"); }

    // An answer from the network: the state moves, and the socket says so.
    void answer(bool (net::SocketStateMachine::*event)())
    {
        if ((machine.*event)() && onStateChanged)
            onStateChanged();
    }

    net::SocketStateMachine machine;
    bool refuseAtOnce = false;
};

using Step = std::function<void(net::StatusDecision &, PlayedProbe &)>;

const Step start = [](net::StatusDecision &d, PlayedProbe &) { d.StartStatusProbe(); };
const Step check = [](net::StatusDecision &d, PlayedProbe &) { d.Command6_Click(); };
const Step connects = [](net::StatusDecision &, PlayedProbe &p) {
    p.answer(&net::SocketStateMachine::connected);
};
const Step fails = [](net::StatusDecision &, PlayedProbe &p) {
    p.answer(&net::SocketStateMachine::failed);
};
const Step serverEnds = [](net::StatusDecision &, PlayedProbe &p) {
    p.answer(&net::SocketStateMachine::peerClosed);
};
const Step waitEnds = [](net::StatusDecision &, PlayedProbe &p) { p.onWaitEnded(); };
const Step noSocketFromNowOn = [](net::StatusDecision &, PlayedProbe &p) { p.refuseAtOnce = true; };

TEST(StatusDecisionTest, ACheckTellsWhetherTheServerAnswersNow)
{
    const std::string connect = "connect 127.0.0.1:80";
    struct Case {
        const char *name;
        std::vector<Step> steps;
        std::vector<std::string> record;
    };
    const Case cases[] = {
        {"connected before the check", {start, connects, check}, {connect, "Online"}},
        {"under way at the check, then connected",
         {start, check, connects},
         {connect, "wait 3000", "stop waiting", "Online"}},
        {"under way at the check, then refused",
         {start, check, fails},
         {connect, "wait 3000", "stop waiting", "Offline"}},
        {"no answer until the wait ends",
         {start, check, waitEnds},
         {connect, "wait 3000", "stop waiting", "Offline"}},
        {"ended by the server before the check: connected anew",
         {start, connects, serverEnds, check, connects},
         {connect, connect, "wait 3000", "stop waiting", "Online"}},
        {"refused at start, up by the check",
         {start, fails, check, connects},
         {connect, connect, "wait 3000", "stop waiting", "Online"}},
        {"no socket to be had: Offline at once",
         {noSocketFromNowOn, start, check},
         {connect, connect, "Offline"}},
        {"a second check while one waits adds nothing",
         {start, check, check, connects},
         {connect, "wait 3000", "stop waiting", "Online"}},
        {"an answer after the wait has ended shows nothing more",
         {start, check, waitEnds, connects},
         {connect, "wait 3000", "stop waiting", "Offline"}},
        {"each check its own outcome",
         {start, check, waitEnds, check, connects, serverEnds, check, fails},
         {connect, "wait 3000", "stop waiting", "Offline", "wait 3000", "stop waiting", "Online",
          connect, "wait 3000", "stop waiting", "Offline"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        record.clear();
        RecordingPanel panel;
        PlayedProbe probe;
        net::StatusDecision decision(panel, probe, "127.0.0.1");
        for (const Step &step : c.steps)
            step(decision, probe);
        EXPECT_EQ(record, c.record);
    }
}

TEST(StatusDecisionTest, TheAddressBoxShowsTheServersDottedAddress)
{
    const struct {
        const char *server;
        const char *shown;
    } cases[] = {{"127.0.0.1", "127.0.0.1"}, {"localhost", "127.0.0.1"}, {"", ""}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.server);
        record.clear();
        RecordingPanel panel;
        PlayedProbe probe;
        net::StatusDecision(panel, probe, c.server).FillServerAddressBox();
        EXPECT_EQ(record, std::vector<std::string>{std::string("address ") + c.shown});
    }
}

} // namespace
