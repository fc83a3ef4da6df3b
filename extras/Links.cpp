/*
 * Builds page addresses and opener command lines from the build's host names; the click handlers
 * run those lines and let exceptions through to their caller.
 */
#include "Links.h"

#include "config/BuildOptions.h"
#include "platform/process.h"

namespace extras
{
namespace
{

// No trailing slash: each page adds its own.
const std::string kSite = std::string("http://") + build::WebSiteHost;

} // namespace

std::string NewsPage()
{
    return kSite + "/center.html";
}
std::string VotePage()
{
    return kSite + "/vote.html";
}

std::string PaneUnavailableText(const std::string &why)
{
    return "This page cannot be shown here: " + why +
           ". \"Home Page\" opens the site in the web "
           "browser.";
}

std::string HomePageCommandLine()
{
    return std::string(platform::kUrlOpener) + ' ' + kSite;
}

std::string ForumCommandLine()
{
    // The forum's host is set apart from the site's, so kSite does not serve here.
    return std::string(platform::kUrlOpener) + " http://" + build::ForumHost + "/MW";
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
