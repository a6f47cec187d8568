#pragma once

#include "ui_variable.h"

#include <QDialog>
#include <QPointer>

class QTableWidgetItem;

// The small table in which the user gives x, y and z their values. Every
// committed non-empty value goes straight into the calculator's settings
// store, where the evaluator reads it.
class Variable : public QDialog, public Ui::variableDialog
{
    Q_OBJECT

public:
    explicit Variable(QWidget *parent = nullptr);

private slots:
    void clearVariables();
    void updateVariables(QTableWidgetItem *item);
};

// The one Variable dialog of the process; empty once its calculator window
// (its parent) has been destroyed.
extern QPointer<Variable> variableDialogInstance;
