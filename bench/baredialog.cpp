// The bare side of the start-up benchmark: a Qt widgets program that shows
// one empty maximised QDialog and ends at its first full paint. Its own
// small executable, linking QtWidgets only, so that what the program's
// start costs beyond Qt's own is what the benchmark weighs.

#include "bench/fullpaint.h"

int main(int argc, char **argv)
{
    return runBareDialog(argc, argv);
}
