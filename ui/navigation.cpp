/*
 * Hands the hand-over a way to build the next screen, not a built one.
 */
#include "ui/navigation.h"

QWidget *openScreen(Screen next, QWidget *current, LeaveMode mode)
{
    return handOverScreen(current, mode, [next] { return createScreen(next); });
}
