#pragma once

#include <QRect>
#include <QSize>

class QScreen;

// While it lives, the primary screen reports `size` (its free area the
// whole of it), as a real screen of that size would: for a window that
// sizes itself from the screen, such as the home screen, which the test
// platform's fixed 800x600 screen would otherwise decide. Open such a
// window after making it, and close it before it goes.
class PrimaryScreenSize
{
public:
    explicit PrimaryScreenSize(const QSize &size);
    ~PrimaryScreenSize();
    PrimaryScreenSize(const PrimaryScreenSize &) = delete;
    PrimaryScreenSize &operator=(const PrimaryScreenSize &) = delete;

    // False when there is no screen to change.
    bool isValid() const { return screen != nullptr; }

private:
    QScreen *screen = nullptr;
    QRect geometry;
    QRect availableGeometry;
};
