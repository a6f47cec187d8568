#pragma once

#include "vocabulary/pronunciationplayer.h"

#include <QObject>

class QMediaPlayer;

// The dictionary's sound on Qt Multimedia, built as a module of its own.
class MediaPronunciationPlayer : public QObject, public PronunciationPlayer
{
    Q_OBJECT

public:
    explicit MediaPronunciationPlayer(QObject *parent);
    void play(const QUrl &url) override;

private:
    QMediaPlayer *player = nullptr;
};
