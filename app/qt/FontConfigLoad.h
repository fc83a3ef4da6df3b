#pragma once
// Reads the system's font configuration in a thread of its own while the program connects to the
// X server. Fontconfig parses its XML files at the first use of a font (some 3 ms here), and
// that first use is the first control the window makes; the connection meanwhile waits mostly on
// the X server. The configuration read is the one Qt then takes (fontconfig's current one), so
// the window's fonts are the same. The environment must not change while it runs.
#include <thread>

class FontConfigLoad
{
public:
    FontConfigLoad();
    ~FontConfigLoad();
    FontConfigLoad(const FontConfigLoad &) = delete;
    FontConfigLoad &operator=(const FontConfigLoad &) = delete;

    // Waits until the configuration is read; call it before the first font is used.
    void wait();

private:
    std::thread thread_;
};
