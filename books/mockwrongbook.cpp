#include "books/test_ctb.h"

test_ctb::test_ctb(QWidget *parent)
    : BookScreen(parent, BookKind::Wrong, false)
{
}
