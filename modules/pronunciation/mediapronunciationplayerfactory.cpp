/*
 * Makes a new MediaPronunciationPlayer on each call and passes the parent to it.
 */
#include "modules/pronunciation/mediapronunciationplayerfactory.h"

#include "modules/pronunciation/mediapronunciationplayer.h"

PronunciationPlayer *MediaPronunciationPlayerFactory::createPlayer(QObject *parent)
{
    return new MediaPronunciationPlayer(parent);
}
