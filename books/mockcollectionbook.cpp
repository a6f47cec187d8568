/*
 * Selects the collected questions through constructor arguments alone; BookScreen does the rest.
 */
#include "books/mockcollectionbook.h"

test_scb::test_scb(QWidget *parent)
    : BookScreen(parent, BookKind::Collect, false)
{
}
