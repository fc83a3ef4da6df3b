#pragma once
// The web site's pages in the two panes and the two links opened in the system's web browser,
// the same in both windows.
#include <string>

namespace extras
{

std::string NewsPage(); // "http://" WebSiteHost "/center.html", shown in Account
std::string VotePage(); // "http://" WebSiteHost "/vote.html", shown in ThongBao

// The command lines of "Home Page" and "Forum": the browser opener, one blank, the URL.
std::string HomePageCommandLine();
std::string ForumCommandLine();

// What a pane shows in place of its page where no browser can be put into it (the engine or the
// system's control missing): the pane stays empty but for this, and the launcher goes on.
std::string PaneUnavailableText(const std::string &why);

// "Home Page" and "Forum": run their command lines maximised, each press anew. A command line
// that cannot be started throws PlatformError.
void Command2_Click();
void Command3_Click();

} // namespace extras
