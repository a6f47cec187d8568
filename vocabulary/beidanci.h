#pragma once

#include <QDialog>

// The word drill. This version is a stand-in that opens and takes the shared
// connection; the drill itself comes later.
class BeiDanCi : public QDialog
{
    Q_OBJECT

public:
    explicit BeiDanCi(QWidget *parent = nullptr);
};
