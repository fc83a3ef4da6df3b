#pragma once
// Reads the system's font configuration in a thread of its own while the program connects to the
// X server. Fontconfig parses its XML files at the first use of a font (some 3 ms here), and
// that first use is the first control the window makes; the connection meanwhile waits mostly on
// the X server. The configuration read is the one Qt then takes (fontconfig's current one), so
// the window's fonts are the same. The environment must not change while it runs.
//
// The thread also adds the launcher's own font file (fonts.conf, beside the program or in
// lib/kestrin-launcher: "MS Sans Serif" as an installed family of the same metrics) and matches
// the form's family once, so that the form is built in an installed family and Qt never searches
// fall-backs for one that is not.
#include <string>
#include <thread>

class FontConfigLoad
{
public:
    // `fontFile` is the launcher's font file; empty: the one beside the program.
    explicit FontConfigLoad(std::string fontFile = {});
    ~FontConfigLoad();
    FontConfigLoad(const FontConfigLoad &) = delete;
    FontConfigLoad &operator=(const FontConfigLoad &) = delete;

    // Waits until the configuration is read; call it before the first font is used.
    void wait();

    // After wait(): the installed family that the form's "MS Sans Serif" is drawn in; empty where
    // nothing was matched (then Qt matches the form's family itself).
    const std::string &formFamily() const { return formFamily_; }

private:
    std::thread thread_;
    std::string formFamily_;
};
