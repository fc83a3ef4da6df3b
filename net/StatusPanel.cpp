#include "StatusPanel.h"

#include <QLabel>
#include <QLineEdit>
#include <QTimer>

namespace net
{

StatusPanel::StatusPanel(const StatusControls &controls, StatusSocket *T, std::string serverAddress,
                         QObject *parent)
    : QObject(parent), c_(controls), T_(T), wait_(new QTimer(this)),
      decision_(*this, std::move(serverAddress))
{
    wait_->setSingleShot(true);
    connect(wait_, &QTimer::timeout, this, [this] { decision_.waitEnded(); });
    connect(T_, &StatusSocket::stateChanged, this, [this] { decision_.probeChanged(); });
}

void StatusPanel::setAddressText(const std::string &text)
{
    c_.Text1->setText(QString::fromStdString(text));
}

void StatusPanel::showOutcome(bool online)
{
    // Once both status pictures have been shown, both stay visible; the latest outcome lies on
    // top, so that the picture seen is the last check's.
    QLabel *picture = online ? c_.Online : c_.Offline;
    picture->setVisible(true);
    picture->raise();
    c_.Image1->setVisible(false);
}

int StatusPanel::probeState() const
{
    return T_->State();
}

void StatusPanel::connectProbe(const std::string &host, int port)
{
    T_->Close();
    T_->RemoteHost = QString::fromStdString(host);
    T_->RemotePort = port;
    T_->Connect();
}

void StatusPanel::startWaitTimer(int milliseconds)
{
    wait_->start(milliseconds);
}

void StatusPanel::stopWaitTimer()
{
    wait_->stop();
}

} // namespace net
