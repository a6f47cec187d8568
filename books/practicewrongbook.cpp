/*
 * Passes true where the mock-test wrong-answer book passes false; BookScreen does the rest.
 */
#include "books/practicewrongbook.h"

practice_ctb::practice_ctb(QWidget *parent)
    : BookScreen(parent, BookKind::Wrong, true)
{
}
