#ifndef TEST_H
#define TEST_H

#include <QDialog>

// Stand-in until the real screen lands: a full window that takes the
// record connection and releases it when it closes.
class test : public QDialog
{
    Q_OBJECT
public:
    explicit test(QWidget *parent = nullptr);

protected:
    void closeEvent(QCloseEvent *event) override;
};

#endif // TEST_H
