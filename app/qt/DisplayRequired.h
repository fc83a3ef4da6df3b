#pragma once
// While the application is being built. Without a display, Qt's platform plugin ends the program
// with abort() (status 134) after a page of its own text about plugins; the launcher says instead,
// in one line on standard error, that it has no display, and ends with exit status 1, as for any
// failure that ends it. What Qt says while the application is built, when that succeeds, is passed
// on unchanged.
#include <QtGlobal>

namespace app
{

class DisplayRequired
{
public:
    DisplayRequired();
    ~DisplayRequired();
    DisplayRequired(const DisplayRequired &) = delete;
    DisplayRequired &operator=(const DisplayRequired &) = delete;

    // The line said when no display can be opened.
    static const char *noDisplayLine();
};

} // namespace app
