#pragma once

#include <QDialog>

class QLineEdit;

// The word book. This version is a stand-in that opens, takes the shared
// connection and shows the selected text; the word list itself comes later.
class DanCiBen : public QDialog
{
    Q_OBJECT

public:
    explicit DanCiBen(QWidget *parent = nullptr);

    QString wordText() const;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QLineEdit *wordEdit = nullptr;
};
