#include "books/practice_ctb.h"

practice_ctb::practice_ctb(QWidget *parent)
    : BookScreen(parent, BookKind::Wrong, true)
{
}
