#include "calculator/variable.h"

#include "rules/calculatorsettings.h"

#include <algorithm>

#include <QColor>
#include <QCoreApplication>
#include <QHeaderView>
#include <QPalette>
#include <QTableWidgetItem>

QPointer<Variable> variableDialogInstance;

namespace {
const int valueColumn = 1;
}

Variable::Variable(QWidget *parent)
    : QDialog(parent)
{
    setupUi(this);

    QPalette windowPalette;
    windowPalette.setBrush(QPalette::All, QPalette::Window, QBrush(QColor(152, 204, 222, 255)));
    setPalette(windowPalette);
    QPalette tablePalette;
    tablePalette.setBrush(QPalette::All, QPalette::Base, QBrush(QColor(206, 224, 255, 255)));
    tableWidget->setPalette(tablePalette);

    setMinimumSize(255, 200);
    setMaximumSize(255, 200);
    tableWidget->setColumnWidth(valueColumn, 140);
    // The label column takes what is left, so the table needs no scroll bar.
    tableWidget->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    tableWidget->verticalHeader()->hide();

    // All six cells are made and styled before itemChanged is connected:
    // styling a cell emits itemChanged, and a label must never be stored
    // as a value.
    const char *const labels[3] = {"X", "Y", "Z"};
    QFont labelFont(QStringLiteral("Arial"), 12);
    for (int row = 0; row < 3; ++row) {
        auto *label = new QTableWidgetItem(QCoreApplication::translate("variableDialog", labels[row]));
        label->setFont(labelFont);
        label->setTextAlignment(Qt::AlignCenter);
        label->setFlags(Qt::ItemIsEnabled);
        tableWidget->setItem(row, 0, label);

        auto *value = new QTableWidgetItem;
        QString stored;
        if (CalculatorSettings::readVariable(row, &stored))
            value->setText(stored);
        value->setTextAlignment(Qt::AlignCenter);
        value->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
        tableWidget->setItem(row, valueColumn, value);
    }
    tableWidget->setCurrentCell(0, valueColumn);

    connect(tableWidget, &QTableWidget::itemChanged, this, &Variable::updateVariables);
}

void Variable::clearVariables()
{
    for (int row = 0; row < 3; ++row) {
        if (QTableWidgetItem *value = tableWidget->item(row, valueColumn))
            value->setText(QString());
    }
    for (int index = 0; index < 3; ++index)
        CalculatorSettings::unsetVariable(index);
}

void Variable::updateVariables(QTableWidgetItem *item)
{
    if (!item || item->column() != valueColumn)
        return;
    const QString text = item->text();
    if (text.isEmpty())
        return;
    // Stored exactly as typed; the evaluator decides what it reads as.
    CalculatorSettings::setVariable(std::min(item->row(), 2), text);
}
