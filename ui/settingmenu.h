#pragma once

#include <QHash>
#include <QList>
#include <QMenu>
#include <QStringList>

#include <functional>

class QAction;

// The right-click menu of the home screen and the exam screens. Its items
// follow UiState::menuMode and ExamSession::currentScreen at construction;
// a new menu is built for every pop-up.
class SettingMenu : public QMenu
{
    Q_OBJECT

public:
    explicit SettingMenu(QWidget *parent = nullptr);

    // The pop-up every screen uses: a new menu with the shared style sheet,
    // run at the cursor and released afterwards. `onDictionary` (the screen's
    // dictionary slot) runs when "查字典" is chosen.
    static void popUp(QWidget *parent, const std::function<void()> &onDictionary = {});

    // One right click, one menu: the text views and labels of `screen` get
    // no menu of their own (Qt's Copy / Select All would follow the
    // screen's menu at the same spot), so a right click on them reaches the
    // screen's menu. Called once the screen's widgets are built.
    static void leaveTextMenusToScreen(QWidget *screen);

    // The item names for a menu mode and question screen, top to bottom.
    static QStringList itemNamesFor(int menuMode, const QString &currentScreen);

signals:
    void zaixianzidian();

public slots:
    void showSettingDialog();
    void showAboutUs();
    void danciben();
    void juziben();
    void closeMainWindow();

private:
    QStringList itemNames;
    QList<QAction *> actionList;
    QHash<QString, QAction *> actionByName;
};
