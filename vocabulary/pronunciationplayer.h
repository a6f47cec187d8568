#pragma once

#include <QObject>
#include <QUrl>

// The dictionary's sound, kept in a module of its own (modules/pronunciation)
// that is loaded the first time a pronunciation is played: Qt Multimedia and
// the sound libraries it pulls in then stay off the program's start. Plain
// interfaces (no meta-object of the program's), so the module needs nothing
// from the program.
class PronunciationPlayer
{
public:
    virtual ~PronunciationPlayer() = default;
    // Plays `url`, replacing whatever was playing.
    virtual void play(const QUrl &url) = 0;
};

class PronunciationPlayerFactory
{
public:
    virtual ~PronunciationPlayerFactory() = default;
    // A player owned by `parent`: it stops and goes with it.
    virtual PronunciationPlayer *createPlayer(QObject *parent) = 0;
};

#define ZELK_PRONUNCIATION_PLAYER_FACTORY_IID "zelk.PronunciationPlayerFactory/1"
Q_DECLARE_INTERFACE(PronunciationPlayerFactory, ZELK_PRONUNCIATION_PLAYER_FACTORY_IID)
