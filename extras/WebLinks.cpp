/*
 * Builds the addresses of the web site and the forum from the build's host names and hands them
 * on: as QUrl to the two panes, and as command lines that the click handlers run with the browser
 * opener.
 */
#include "WebLinks.h"

#include "WebPane.h"
#include "config/BuildOptions.h"
#include "platform/process.h"

namespace extras
{
namespace
{

// Built during static initialisation, so no other file's static initialiser may call the functions
// that read it.
const std::string kSite = std::string("http://") + build::WebSiteHost;

} // namespace

QUrl NewsPageUrl()
{
    return QUrl(QString::fromStdString(kSite + "/center.html"));
}
QUrl VotePageUrl()
{
    return QUrl(QString::fromStdString(kSite + "/vote.html"));
}

std::string HomePageCommandLine()
{
    return std::string(platform::kUrlOpener) + ' ' + kSite;
}

std::string ForumCommandLine()
{
    return std::string(platform::kUrlOpener) + " http://" + build::ForumHost + "/MW";
}

void PointWebPanes(WebPane *Account, WebPane *ThongBao)
{
    Account->Navigate(NewsPageUrl());
    ThongBao->Navigate(VotePageUrl());
}

void Command2_Click()
{
    platform::runCommandLine(HomePageCommandLine(), platform::kShowMaximized);
}
void Command3_Click()
{
    platform::runCommandLine(ForumCommandLine(), platform::kShowMaximized);
}

} // namespace extras
