#pragma once
// The status panel: the server address box, filled once at start-up, and "Check Status", which
// shows whether the status probe, opened once at start-up towards the server, is connected.
#include "StatusSocket.h"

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

class StatusPanel : public QObject
{
    Q_OBJECT
public:
    // `serverAddress` is the server this launcher was built for.
    StatusPanel(const StatusControls &controls, StatusSocket *T, std::string serverAddress,
                QObject *parent);

    // Points the probe at the server's port 80 and starts it, without waiting.
    void StartStatusProbe();
    // Fills the address box from a look-up of its own.
    void FillServerAddressBox();
    // "Check Status".
    void Command6_Click();

private:
    StatusControls c_;
    StatusSocket *T_;
    std::string serverAddress_;
};

} // namespace net
