/*
 * Decides what the status panel shows from the state of a probe socket. A check reconnects a probe
 * that is over, answers at once when the outcome is already known, and otherwise waits; the first
 * deciding state change or the timer's end then calls finish.
 */
#include "StatusCheck.h"

#include "GetIP.h"

#include <utility>

namespace net
{

ProbeStage probeStage(int state)
{
    switch (state) {
    case sckConnected:
        return ProbeStage::Connected;
    case sckClosed:
    case sckClosing:
    case sckError:
        return ProbeStage::Over;
    default:
        return ProbeStage::UnderWay;
    }
}

void StatusProbe::connectTo(const std::string &host, int port)
{
    Close();
    RemoteHost = host;
    RemotePort = port;
    Connect();
}

StatusDecision::StatusDecision(StatusPanelView &view, StatusProbe &probe, std::string serverAddress)
    : view_(view), probe_(probe), serverAddress_(std::move(serverAddress))
{
    // Both callbacks capture this, so the probe must not call them after this object is gone.
    probe_.onStateChanged = [this] { probeChanged(); };
    probe_.onWaitEnded = [this] {
        if (waiting_)
            finish(false);
    };
}

void StatusDecision::StartStatusProbe()
{
    connect();
}

void StatusDecision::FillServerAddressBox()
{
    view_.setAddressText(GetIP(serverAddress_));
}

void StatusDecision::connect()
{
    probe_.connectTo(GetIP(serverAddress_), StatusProbePortNumber());
}

void StatusDecision::Command6_Click()
{
    if (waiting_)
        return; // the check under way gives the answer
    if (probeStage(probe_.State()) == ProbeStage::Over)
        connect();
    // The state is read afresh, since connecting may already have succeeded or failed.
    switch (probeStage(probe_.State())) {
    case ProbeStage::Connected:
        return view_.showOutcome(true);
    case ProbeStage::Over:
        return view_.showOutcome(false); // no socket could be made, or refused at once
    case ProbeStage::UnderWay:
        // Set before the timer starts: a probe that gets no timer may call onWaitEnded from inside
        // startWaitTimer, and that callback does nothing unless waiting_ is set.
        waiting_ = true;
        probe_.startWaitTimer(kCheckWaitMilliseconds);
        return;
    }
}

void StatusDecision::probeChanged()
{
    if (!waiting_)
        return;
    switch (probeStage(probe_.State())) {
    case ProbeStage::Connected:
        return finish(true);
    case ProbeStage::Over:
        return finish(false);
    case ProbeStage::UnderWay:
        return;
    }
}

void StatusDecision::finish(bool online)
{
    waiting_ = false;
    probe_.stopWaitTimer();
    view_.showOutcome(online);
}

} // namespace net
