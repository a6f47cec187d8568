#pragma once

#include <QDialog>

#include <functional>

// Base of every full-window screen. Such a screen is left only by its own
// buttons or by the window's close button (whose close handling runs);
// QDialog's Escape would reject() it instead, skipping closeEvent, losing
// what the screen holds and, with no other window visible, ending the
// program.
class FullWindowScreen : public QDialog
{
    Q_OBJECT
public:
    explicit FullWindowScreen(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

protected:
    void keyPressEvent(QKeyEvent *event) override;

    // Runs `action` (a box about the screen) over the drawn screen: at once
    // when the screen is already on show, else once its window has been
    // exposed and painted. A box opened while the screen is being built
    // would sit on a black window. Dropped when the screen goes first.
    void whenDrawn(const std::function<void()> &action);
};
