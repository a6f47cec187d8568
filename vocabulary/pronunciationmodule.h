#pragma once

#include <QString>

class PronunciationPlayer;
class QObject;

// Finds and loads the dictionary's sound module on first use. The module is
// looked for beside the program only (never a path from settings, the
// environment or the network); when it is missing or does not load, there
// is no sound and a warning says why.
class PronunciationModule
{
public:
    // A new player owned by `parent`, or null without the module.
    static PronunciationPlayer *createPlayer(QObject *parent);

    // The module's file name beside the program.
    static QString fileName();
    // The folder the module is looked for in.
    static QString folder();

    // Tests only: look in `folder` instead of beside the program (empty:
    // beside the program again), and forget an earlier failure.
    static void setFolderForTests(const QString &folder);
};
