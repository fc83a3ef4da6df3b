#include "WebLinks.h"

#include "WebPane.h"

namespace extras
{

QUrl NewsPageUrl()
{
    return QUrl(QString::fromStdString(NewsPage()));
}
QUrl VotePageUrl()
{
    return QUrl(QString::fromStdString(VotePage()));
}

void PointWebPanes(WebPane *Account, WebPane *ThongBao)
{
    Account->Navigate(NewsPageUrl());
    ThongBao->Navigate(VotePageUrl());
}

} // namespace extras
