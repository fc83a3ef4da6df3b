#include "StatusPanel.h"

#include "GetIP.h"
#include "StatusCheck.h"

#include <QLabel>
#include <QLineEdit>

namespace net
{

StatusPanel::StatusPanel(const StatusControls &controls, StatusSocket *T, std::string serverAddress,
                         QObject *parent)
    : QObject(parent), c_(controls), T_(T), serverAddress_(std::move(serverAddress))
{
}

void StatusPanel::StartStatusProbe()
{
    T_->RemoteHost = QString::fromStdString(GetIP(serverAddress_));
    T_->RemotePort = StatusProbePortNumber();
    T_->Connect();
}

void StatusPanel::FillServerAddressBox()
{
    c_.Text1->setText(QString::fromStdString(GetIP(serverAddress_)));
}

void StatusPanel::Command6_Click()
{
    // The pictures only change their visibility: once both status pictures have been shown,
    // both stay visible, and Online lies above Offline.
    if (CheckShowsOnline(T_->State()))
        c_.Online->setVisible(true);
    else
        c_.Offline->setVisible(true);
    c_.Image1->setVisible(false);
}

} // namespace net
