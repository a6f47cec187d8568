/*
 * Answers the browser's resource requests through ResourceOnlyDocument and turns off link
 * navigation on a click.
 */
#include "ui/outsidetextbrowser.h"

#include "ui/resourceonlydocument.h"

OutsideTextBrowser::OutsideTextBrowser(QWidget *parent)
    : QTextBrowser(parent)
{
    setReadOnly(true);
    setOpenLinks(false);
    setOpenExternalLinks(false);
}

QVariant OutsideTextBrowser::loadResource(int type, const QUrl &name)
{
    return ResourceOnlyDocument::loadInto(document(), type, name);
}
