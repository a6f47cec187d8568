#pragma once
// A text document that loads nothing but the program's own resources.
// Pictures and style sheets named "qrc:/..." or ":/..." come from the
// resources compiled into the program; a file (file://, an absolute or a
// relative path), a data: URL or anything on the network is never read.
// Every view of text from outside (the home screen's notice, the
// dictionary's answers, release notes) lays its text out through such a
// document or answers its resource requests by the same rule.
#include <QTextDocument>
#include <QVariant>

class ResourceOnlyDocument : public QTextDocument
{
    Q_OBJECT

public:
    explicit ResourceOnlyDocument(QObject *parent = nullptr);

    // Answers a resource request of `document` by that rule: the program's
    // resource, else an empty stand-in, never a null value (on a null one
    // Qt reads the name as a file itself). A resource is kept in the
    // document, so that a picture is decoded once, not at every paint.
    static QVariant loadInto(QTextDocument *document, int type, const QUrl &name);

protected:
    QVariant loadResource(int type, const QUrl &name) override;
};
