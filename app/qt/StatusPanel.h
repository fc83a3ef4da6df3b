#pragma once
// The status panel of the Qt window: the server address box, filled once at start-up, and
// "Check Status", which shows whether the server answers now. What it decides is StatusDecision's
// (StatusCheck.h), over the probe socket T; this binds the window's controls to it.
#include "StatusSocket.h"
#include "net/StatusCheck.h"

#include <QObject>

#include <string>

class QLabel;
class QLineEdit;

namespace net
{

struct StatusControls {
    QLineEdit *Text1;
    QLabel *Image1, *Offline, *Online;
};

// StartStatusProbe, FillServerAddressBox and Command6_Click are StatusDecision's.
class StatusPanel : public QObject, private StatusPanelView, public StatusDecision
{
    Q_OBJECT
public:
    // `serverAddress` is the server this launcher was built for.
    StatusPanel(const StatusControls &controls, StatusSocket *T, std::string serverAddress,
                QObject *parent);

private:
    void setAddressText(const std::string &text) override;
    void showOutcome(bool online) override;

    StatusControls c_;
};

} // namespace net
