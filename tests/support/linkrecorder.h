#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

// Catches links that the program hands to the desktop (QDesktopServices::
// openUrl) instead of starting a browser, for the schemes given (by default
// http, https, file, ftp, mailto and javascript, so links that should never
// have been opened show up too). Unregisters itself on destruction.
class LinkRecorder : public QObject
{
    Q_OBJECT
public:
    explicit LinkRecorder(const QStringList &schemes = {QStringLiteral("http"), QStringLiteral("https"),
                                                        QStringLiteral("file"), QStringLiteral("ftp"),
                                                        QStringLiteral("mailto"),
                                                        QStringLiteral("javascript")},
                          QObject *parent = nullptr);
    ~LinkRecorder() override;

    QList<QUrl> links() const { return m_links; }
    void clear() { m_links.clear(); }

signals:
    void linkOpened(const QUrl &url);

public slots:
    void open(const QUrl &url);

private:
    QStringList m_schemes;
    QList<QUrl> m_links;
};
