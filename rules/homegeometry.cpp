/*
 * Computes home screen sizes and positions in integer arithmetic from the dimensions passed in. No
 * state is kept, so the methods can be called in any order.
 */
#include "rules/homegeometry.h"

#include <algorithm>

int HomeGeometry::entryButtonSide(int screenWidth, int screenHeight)
{
    return std::min({1024, (screenWidth - 300) / 2, screenHeight - screenHeight * 480 / 1000});
}

int HomeGeometry::entryPictureSide(int side)
{
    for (const int stored : {250, 384}) {
        if (side <= stored)
            return stored;
    }
    return 550;
}

int HomeGeometry::usableScreenHeight(int fullHeight, int titleBarHeight, bool fullScreen)
{
    return fullScreen ? fullHeight : fullHeight - titleBarHeight;
}

int HomeGeometry::noticeRoomHeight(int spareHeight, int lineHeight)
{
    // A line height of zero or less would break the division below.
    lineHeight = std::max(1, lineHeight);
    // Spare height 200 with lines of 30 gives (200 - 40) / 30 = 5 lines, so 150; a spare height
    // under 40 still yields one line.
    return std::clamp((spareHeight - 40) / lineHeight, 1, noticeLines) * lineHeight;
}

QRect HomeGeometry::bannerRect(int screenWidth)
{
    return QRect(0, 0, screenWidth, 100);
}

QRect HomeGeometry::fullScreenButtonRect(int screenWidth)
{
    return QRect(screenWidth - 146, 34, 32, 32);
}

QRect HomeGeometry::exitButtonRect(int screenWidth)
{
    return QRect(screenWidth - 88, 26, 72, 48);
}

QRect HomeGeometry::encryptButtonRect(int screenWidth)
{
    return QRect(screenWidth - 100, 7, 80, 40);
}

QRect HomeGeometry::decryptButtonRect(int screenWidth)
{
    return QRect(screenWidth - 100, 54, 80, 40);
}

QRect HomeGeometry::logoRect()
{
    return QRect(10, 10, 80, 80);
}
