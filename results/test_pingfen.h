#ifndef TEST_PINGFEN_H
#define TEST_PINGFEN_H

#include "app/fullwindowscreen.h"

// Score report of the paper ExamSession::testId. For now it names the
// paper and leads back to the paper list; the scoring comes with the
// reports.
class test_pingfen : public FullWindowScreen
{
    Q_OBJECT
public:
    explicit test_pingfen(QWidget *parent = nullptr);

protected:
    void closeEvent(QCloseEvent *event) override;
};

#endif // TEST_PINGFEN_H
