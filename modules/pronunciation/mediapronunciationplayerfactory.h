#pragma once

#include "vocabulary/pronunciationplayer.h"

#include <QObject>

// The sound module's entry: what the program finds in it when it loads it.
class MediaPronunciationPlayerFactory : public QObject, public PronunciationPlayerFactory
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ZELK_PRONUNCIATION_PLAYER_FACTORY_IID)
    Q_INTERFACES(PronunciationPlayerFactory)

public:
    PronunciationPlayer *createPlayer(QObject *parent) override;
};
