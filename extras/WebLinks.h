#pragma once
// The two web panes' pages and the two links opened in the system's web browser.
#include <QString>
#include <QUrl>

#include <QUrl>
#include <string>

class WebPane;

namespace extras
{

QUrl NewsPageUrl(); // "http://" WebSiteHost "/center.html", shown in Account
QUrl VotePageUrl(); // "http://" WebSiteHost "/vote.html", shown in ThongBao

// The command lines of "Home Page" and "Forum": the browser opener, one blank, the URL.
std::string HomePageCommandLine();
std::string ForumCommandLine();

// Start-up: Account, then ThongBao, is pointed at its page.
void PointWebPanes(WebPane *Account, WebPane *ThongBao);

// "Home Page" and "Forum": run their command lines, each press anew. A command line that cannot
// be started throws PlatformError.
void Command2_Click();
void Command3_Click();

} // namespace extras
