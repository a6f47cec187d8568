/*
 * Loads the sound plugin on demand and makes players through its factory object. createPlayer()
 * asks factory(), which joins folder() and fileName() into a path and remembers the outcome for
 * it, so later calls reuse the factory or give null at once.
 */
#include "vocabulary/pronunciationmodule.h"

#include "vocabulary/pronunciationplayer.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QPluginLoader>

namespace {

QString folderForTests;

// The module loaded and the one that failed, by path: a failure warns once
// and is not tried again.
QString loadedPath;
PronunciationPlayerFactory *loadedFactory = nullptr;
QString failedPath;

PronunciationPlayerFactory *factory()
{
    const QString path = PronunciationModule::folder() + QLatin1Char('/') + PronunciationModule::fileName();
    // The path is compared too, so a change of folder leads to a new load instead of the old
    // factory.
    if (loadedFactory && path == loadedPath)
        return loadedFactory;
    if (path == failedPath)
        return nullptr;
    if (!QFileInfo(path).isFile()) {
        qWarning() << "No pronunciation: the sound module is missing:" << path;
        failedPath = path;
        return nullptr;
    }
    // Never unloaded: players made by it may live until the program ends.
    QPluginLoader loader(path);
    QObject *instance = loader.instance();
    auto *made = qobject_cast<PronunciationPlayerFactory *>(instance);
    // The cast gives null for a null instance as well as for an object without the interface; the
    // warning below tells the two apart.
    if (!made) {
        qWarning() << "No pronunciation: the sound module did not load:"
                   << (instance ? QStringLiteral("not a pronunciation module") : loader.errorString());
        failedPath = path;
        return nullptr;
    }
    loadedPath = path;
    loadedFactory = made;
    return made;
}

} // namespace

PronunciationPlayer *PronunciationModule::createPlayer(QObject *parent)
{
    PronunciationPlayerFactory *made = factory();
    return made ? made->createPlayer(parent) : nullptr;
}

QString PronunciationModule::fileName()
{
    return QStringLiteral(ZELK_PRONUNCIATION_MODULE);
}

QString PronunciationModule::folder()
{
    return folderForTests.isEmpty() ? QCoreApplication::applicationDirPath() : folderForTests;
}

void PronunciationModule::setFolderForTests(const QString &folder)
{
    folderForTests = folder;
    // Without this, a module put in place after a failure would stay ignored.
    failedPath.clear();
}
