/*
 * Passes true where the mock-test collection book passes false; BookScreen does the rest.
 */
#include "books/practicecollectionbook.h"

practice_scb::practice_scb(QWidget *parent)
    : BookScreen(parent, BookKind::Collect, true)
{
}
