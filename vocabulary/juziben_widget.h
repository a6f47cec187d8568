#pragma once

#include <QDialog>

class QLineEdit;

// The sentence book. This version is a stand-in that opens, takes the shared
// connection and shows the selected text; the sentence list comes later.
class JuZiBen_Widget : public QDialog
{
    Q_OBJECT

public:
    explicit JuZiBen_Widget(QWidget *parent = nullptr);

    QString sentenceText() const;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QLineEdit *sentenceEdit = nullptr;
};
