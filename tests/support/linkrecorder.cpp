/*
 * Registers itself for each scheme, so openUrl() ends in open(), which stores the link before
 * announcing it. Qt finds the slot by its name.
 */
#include "linkrecorder.h"

#include <QDesktopServices>

LinkRecorder::LinkRecorder(const QStringList &schemes, QObject *parent)
    : QObject(parent)
    , m_schemes(schemes)
{
    for (const QString &scheme : m_schemes)
        QDesktopServices::setUrlHandler(scheme, this, "open");
}

LinkRecorder::~LinkRecorder()
{
    for (const QString &scheme : qAsConst(m_schemes))
        QDesktopServices::unsetUrlHandler(scheme);
}

void LinkRecorder::open(const QUrl &url)
{
    m_links.append(url);
    emit linkOpened(url);
}
