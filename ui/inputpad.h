#pragma once
// The on-screen answer pad for fill-in answers: a four-column grid of "/",
// "." and digit keys with confirm and re-enter. One pad serves the whole
// process; it follows the keyboard focus and shows itself for the 80-pixel
// answer fields.
#include <QLineEdit>
#include <QPoint>
#include <QPointer>
#include <QPushButton>
#include <QSize>
#include <QWidget>

class QLabel;
class QTimer;

namespace Ui {
class frmInput;
}

class frmInput : public QWidget
{
    Q_OBJECT

public:
    explicit frmInput(QWidget *parent = nullptr);
    ~frmInput() override;

    void setKeyboardOptions(const QString &placementMode, const QString &colorScheme, int buttonPointSize,
                            int labelPointSize);

    // Read access for the screens and tests.
    QLineEdit *currentEditor() const { return m_currentEditor; }
    QString editorKind() const { return m_editorKind; }
    QString letterCase() const { return m_letterCase; }
    QString columnText(int column) const;
    QSize padSize() const { return m_padSize; }
    int repeatInterval() const;
    bool repeatActive() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

public slots:
    void focusChanged(QWidget *oldWidget, QWidget *nowWidget);
    void btn_clicked(QPushButton *key);
    void changeStyle(QString topColor, QString bottomColor, QString borderColor, QString textColor);
    void reClicked();

private:
    void applyColorScheme();
    void placePad(QWidget *nowWidget);
    void stopServing();
    bool handleKeyPress(QKeyEvent *event);
    bool isRepeatKey(const QObject *object) const;

    Ui::frmInput *ui;
    QLabel *displays[4];
    QSize deskSize;
    QSize m_padSize;
    bool dragging = false;
    QPoint dragOffset;
    bool longPress = false;
    QPointer<QPushButton> longPressButton;
    QTimer *repeatTimer = nullptr;
    bool firstFocus = true;
    // A guarded pointer: the field's window may close while the pad keeps
    // serving it, and a later confirm must not write into a destroyed editor.
    QPointer<QLineEdit> m_currentEditor;
    QString m_editorKind;
    QString m_placementMode;
    QString m_colorScheme;
    int m_buttonPointSize = 10;
    int m_labelPointSize = 10;
    QString m_letterCase = QStringLiteral("min");
};
