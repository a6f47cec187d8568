#pragma once

#include <QDialog>
#include <QPointer>

#include "rules/entryadd.h"

class ConfirmationToast;
class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class OutsideTextBrowser;
class PronunciationPlayer;
class YoudaoAPI;

// The online dictionary window: looks the search line up as it changes,
// shows the answer with the British and American phonetics and plays their
// pronunciations, and adds the searched text to the word book or the
// sentence book. At most one exists; it is a child of the screen that opens
// it and follows the text selected in that screen. When a question screen
// goes, the window stays open and passes to the next question screen (see
// moveToHost()); one opened from a list closes with the list.
class Dictionary : public QDialog
{
    Q_OBJECT

public:
    explicit Dictionary(QWidget *parent = nullptr);
    ~Dictionary() override;

    QString inputText() const;

    // Makes `host` (null: none) the window's parent, where it stays open and
    // in place, and follows the text selected in `host` when it is a
    // question screen instead of the old parent's.
    void moveToHost(QWidget *host);
    // The dictionary window that is open, or null.
    static Dictionary *openWindow();

    // Text shown when a look-up brings no answer.
    static QString failureText();

private slots:
    void queryWord();
    void EN_btn_clicked();
    void US_btn_clicked();
    void tianjia_danci_clicked();
    void tianjia_juzi_clicked();
    void timerDone(ConfirmationToast *fired);
    void updateNum();
    void processingData(QString name, QString ukLink, QString usLink, QString html);
    void undo();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    // Leaves the paste keys to the paste action (the line's own paste would
    // pass the validator).
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWindow();
    void followSelectionOf(QWidget *host);
    void lookUp(const QString &text);
    void lookUpTrimmedOrHide();
    void showLookupFailure();
    void setPronunciationRowVisible(bool visible);
    void hideResult();
    void play(const QString &link);
    void addEntry(AddVariant variant);

    QLineEdit *searchEdit = nullptr;
    OutsideTextBrowser *resultView = nullptr;
    QPushButton *ukSoundButton = nullptr;
    QPushButton *usSoundButton = nullptr;
    QLabel *ukPhoneticLabel = nullptr;
    QLabel *usPhoneticLabel = nullptr;
    QLabel *ukTagLabel = nullptr;
    QLabel *usTagLabel = nullptr;
    QPushButton *addWordButton = nullptr;
    QPushButton *addSentenceButton = nullptr;
    // Made on the first play (its module loads then); null without sound.
    PronunciationPlayer *player = nullptr;
    YoudaoAPI *dictionaryApi = nullptr;
    QAction *undoAction = nullptr;
    QPointer<QDialog> toast;
    QPointer<QTimer> toastTimer;
    QPointer<QLabel> toastLabel;

    // The text of the look-up on its way, and the answer the view shows with
    // the text it answers (empty while the view shows the picture or the
    // failure text): an add keeps a meaning only from the answer to its own
    // text.
    QString requestedText;
    QString answeredText;
    QString answerHtml;
    QString answerPhonetic; // "[ uk ] [ us ]" of that answer, empty without links
};
