/*
 * Plays a URL through one reused QMediaPlayer, so a new play() replaces the sound still running.
 */
#include "modules/pronunciation/mediapronunciationplayer.h"

#include <QMediaPlayer>

MediaPronunciationPlayer::MediaPronunciationPlayer(QObject *parent)
    : QObject(parent)
    , player(new QMediaPlayer(this))
{
}

void MediaPronunciationPlayer::play(const QUrl &url)
{
    player->setMedia(url);
    player->play();
}
