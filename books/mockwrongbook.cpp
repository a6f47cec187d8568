/*
 * Selects the wrong answers through constructor arguments alone; BookScreen does the rest.
 */
#include "books/mockwrongbook.h"

test_ctb::test_ctb(QWidget *parent)
    : BookScreen(parent, BookKind::Wrong, false)
{
}
