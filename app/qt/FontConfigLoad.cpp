#include "FontConfigLoad.h"

#ifdef KRL_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>

#include <cstdlib>
#endif

FontConfigLoad::FontConfigLoad()
{
#ifdef KRL_HAVE_FONTCONFIG
    // Fontconfig reads the environment as it goes; the only change Qt makes to it while the
    // application object is made is removing a desktop's start-up id. With one set, the
    // configuration is read where Qt reads it, after that change.
    if (std::getenv("DESKTOP_STARTUP_ID"))
        return;
    // A failure here is the one Qt meets when it reads the configuration itself: nothing to do.
    thread_ = std::thread([] { (void)FcInit(); });
#endif
}

FontConfigLoad::~FontConfigLoad()
{
    wait();
}

void FontConfigLoad::wait()
{
    if (thread_.joinable())
        thread_.join();
}
