#include "StatusPanel.h"

#include <QLabel>
#include <QLineEdit>

namespace net
{

StatusPanel::StatusPanel(const StatusControls &controls, StatusSocket *T, std::string serverAddress,
                         QObject *parent)
    : QObject(parent), StatusDecision(*this, *T, std::move(serverAddress)), c_(controls)
{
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

} // namespace net
