#ifndef TEST_XIEZUO_H
#define TEST_XIEZUO_H

#include <QDialog>

// Stand-in until the real screen lands: a full window that takes the
// record connection and releases it when it closes.
class test_xiezuo : public QDialog
{
    Q_OBJECT
public:
    explicit test_xiezuo(QWidget *parent = nullptr);

protected:
    void closeEvent(QCloseEvent *event) override;
};

#endif // TEST_XIEZUO_H
