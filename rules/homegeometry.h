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
    // smallest of 250, 384 and 550 that is not smaller, else 550. These are
    // the sides on 800x600, 1366x768 and 1920x1080 screens, where the
    // picture is drawn unscaled. The pictures carry their drop shadow.
    static int entryPictureSide(int side);

    // The screen height later windows use: the whole height in full screen,
    // else the height less the title bar.
    static int usableScreenHeight(int fullHeight, int titleBarHeight, bool fullScreen);

    // Height of the notice's room: as many of its lines as fit into the
    // height the other rows leave (`spareHeight`), keeping 20 pixels above
    // and below the entry buttons; at least one line, at most noticeLines.
    static constexpr int noticeLines = 6;
    static int noticeRoomHeight(int spareHeight, int lineHeight);

    static QRect bannerRect(int screenWidth);
    static QRect fullScreenButtonRect(int screenWidth);
    static QRect exitButtonRect(int screenWidth);
    static QRect encryptButtonRect(int screenWidth);
    static QRect decryptButtonRect(int screenWidth);
    static QRect logoRect();
};
