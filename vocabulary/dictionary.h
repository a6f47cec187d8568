#pragma once

#include <QDialog>

class QLineEdit;

// The dictionary window. This version is a stand-in: it opens once at a
// time, takes the shared connection, shows the selected text and follows
// the text selected in the question screen that opened it; look-ups come
// later.
class Dictionary : public QDialog
{
    Q_OBJECT

public:
    explicit Dictionary(QWidget *parent = nullptr);
    ~Dictionary() override;

    QString inputText() const;

public slots:
    void followSelection(const QString &text);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QLineEdit *inputEdit = nullptr;
};
