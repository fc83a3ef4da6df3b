// xclick TITLE X Y: clicks at a point of the top-level window titled TITLE (for scripts that
// drive the launcher on an X display, such as the screenshot script).
#include "X11Windows.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: xclick TITLE X Y\n");
        return 2;
    }
    return clickInWindowTitled(argv[1], std::atoi(argv[2]), std::atoi(argv[3])) ? 0 : 1;
}
