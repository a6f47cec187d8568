#pragma once
// A read-only view of rich text from outside (dictionary answers, release
// notes): its pictures and style sheets come only from the program's
// resources (the rule of ResourceOnlyDocument), and its links are never
// followed.
#include <QTextBrowser>

class OutsideTextBrowser : public QTextBrowser
{
    Q_OBJECT

public:
    explicit OutsideTextBrowser(QWidget *parent = nullptr);

    QVariant loadResource(int type, const QUrl &name) override;
};
