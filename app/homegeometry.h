#pragma once
// Sizes and positions of the home screen, computed from the screen size.
#include <QRect>

class HomeGeometry
{
public:
    // Side of the two square entry buttons (integer arithmetic):
    // min(1024, (width - 300) / 2, height - height * 480 / 1000).
    static int entryButtonSide(int screenWidth, int screenHeight);

    // Side of the stored entry-button picture to show at `side`: the
    // smallest of 256, 384 and 560 that is not smaller, else 560. The
    // pictures carry their drop shadow.
    static int entryPictureSide(int side);

    // The screen height later windows use: the whole height in full screen,
    // else the height less the title bar.
    static int usableScreenHeight(int fullHeight, int titleBarHeight, bool fullScreen);

    static QRect bannerRect(int screenWidth);
    static QRect fullScreenButtonRect(int screenWidth);
    static QRect exitButtonRect(int screenWidth);
    static QRect encryptButtonRect(int screenWidth);
    static QRect decryptButtonRect(int screenWidth);
    static QRect logoRect();
};
