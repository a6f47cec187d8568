/*
 * Moves the running process into a temporary folder tree: variables, settings paths, proxies and,
 * on request, the working directory are redirected, and the destructor puts variables, directory
 * and settings paths back. The folder getters all derive from root(), so they need no state beyond
 * the temporary folder. The constructor's order matters: folders are made first, then variables
 * and settings paths point at them, and only then is the pass phrase stored. The two globals at
 * the top are shared by the whole process and have no lock.
 */
#include "testenvironment.h"

#include "platform/passphrase.h"
#include "platform/sqlitecipherdriver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QSettings>
#include <QtGlobal>

namespace {
TestEnvironment *g_processEnvironment = nullptr;
// Environments alive, innermost last: when an inner one ends, the settings
// paths go back to the outer one.
QList<TestEnvironment *> g_alive;

void pointSettingsInto(const QString &configFolder, const QString &systemFolder)
{
    // setPath() works per format and scope, hence four calls. It affects only QSettings objects
    // made afterwards; one that already exists keeps its file.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, configFolder);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, configFolder);
    QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, systemFolder);
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, systemFolder);
}

// Both spellings are listed because variable names are case-sensitive on Unix and programs differ
// in which one they read.
const char *const kProxyVariables[] = {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy",
                                       "ALL_PROXY",  "ftp_proxy",   "FTP_PROXY",  "no_proxy",    "NO_PROXY"};

bool makeDir(const QString &path)
{
    return QDir().mkpath(path);
}

void destroyProcessEnvironment()
{
    delete g_processEnvironment;
    g_processEnvironment = nullptr;
}
} // namespace

TestEnvironment::TestEnvironment()
    : TestEnvironment(Options())
{
}

TestEnvironment::TestEnvironment(const Options &options)
    : m_options(options)
    , m_dir(QDir::tempPath() + QStringLiteral("/zelk-test-XXXXXX"))
{
    // On this path nothing has been changed yet and the object never joins g_alive, so the
    // destructor has nothing to undo and isValid() stays false.
    if (!m_dir.isValid()) {
        qWarning("TestEnvironment: cannot create a temporary folder");
        return;
    }
    const QStringList folders = {appDataFolder(), homeFolder(),  configFolder(), dataFolder(),
                                 runtimeFolder(), imageFolder(), dateFolder()};
    bool made = true;
    // makeDir() stands left of && so that a failure does not keep the remaining folders from being
    // made. The work and resource folders come into being as parents of the image and date
    // folders.
    for (const QString &folder : folders)
        made = makeDir(folder) && made;
    // The mode mkpath() gives depends on the umask, while Qt expects a runtime folder that only
    // its owner can enter.
    made = QFile::setPermissions(runtimeFolder(),
                                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)
           && made;

    setVariable("APPDATA", QFile::encodeName(appDataFolder()));
    setVariable("HOME", QFile::encodeName(homeFolder()));
    setVariable("XDG_CONFIG_HOME", QFile::encodeName(configFolder()));
    setVariable("XDG_DATA_HOME", QFile::encodeName(dataFolder()));
    setVariable("XDG_RUNTIME_DIR", QFile::encodeName(runtimeFolder()));
    for (const char *name : kProxyVariables)
        unsetVariable(name);

    // QSettings may have looked at the real folders already.
    pointSettingsInto(configFolder(), root() + QStringLiteral("/xdg-system"));
    g_alive.append(this);

    QNetworkProxyFactory::setUseSystemConfiguration(false);
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));

    registerSqliteCipherDriver();

    // Stored only after the settings paths were moved, so that the test phrase cannot land in the
    // user's own settings. An empty phrase skips the step.
    if (!m_options.passPhrase.isEmpty() && !PassPhrase::store(m_options.passPhrase)) {
        qWarning("TestEnvironment: cannot store the test pass phrase");
        made = false;
    }
    valid = made;
    // Entering comes first in the && so that it is tried even when an earlier step failed.
    if (m_options.enterWorkFolder)
        valid = enterWorkFolder() && valid;
}

TestEnvironment::~TestEnvironment()
{
    // m_dir removes the folder after this body has run, so the process has left it by then.
    if (changedWorkingDirectory)
        QDir::setCurrent(savedWorkingDirectory);
    for (auto it = savedVariables.constBegin(); it != savedVariables.constEnd(); ++it)
        qputenv(it.key().constData(), it.value());
    for (const QByteArray &name : qAsConst(unsetVariables))
        qunsetenv(name.constData());
    // Without an outer environment the settings paths stay inside the
    // (removed) temporary folder, so a late write never reaches the real
    // user's settings.
    g_alive.removeAll(this);
    // The last entry left is the innermost environment still alive, also when environments end out
    // of order.
    if (!g_alive.isEmpty()) {
        const TestEnvironment *outer = g_alive.last();
        pointSettingsInto(outer->configFolder(), outer->root() + QStringLiteral("/xdg-system"));
    }
    if (g_processEnvironment == this)
        g_processEnvironment = nullptr;
}

void TestEnvironment::setVariable(const char *name, const QByteArray &value)
{
    const QByteArray key(name);
    // Only the first change of a name records the original: its value in savedVariables, or its
    // absence in unsetVariables. A second change would otherwise save the test's own value.
    if (!savedVariables.contains(key) && !unsetVariables.contains(key)) {
        if (qEnvironmentVariableIsSet(name))
            savedVariables.insert(key, qgetenv(name));
        else
            unsetVariables.append(key);
    }
    qputenv(name, value);
}

void TestEnvironment::unsetVariable(const char *name)
{
    const QByteArray key(name);
    // A variable that is not set needs neither removal nor a record for the destructor.
    if (!qEnvironmentVariableIsSet(name))
        return;
    if (!savedVariables.contains(key) && !unsetVariables.contains(key))
        savedVariables.insert(key, qgetenv(name));
    qunsetenv(name);
}

bool TestEnvironment::isValid() const
{
    return valid;
}
QString TestEnvironment::root() const
{
    return m_dir.path();
}
QString TestEnvironment::appDataFolder() const
{
    return root() + QStringLiteral("/appdata");
}
QString TestEnvironment::homeFolder() const
{
    return root() + QStringLiteral("/home");
}
QString TestEnvironment::configFolder() const
{
    return root() + QStringLiteral("/config");
}
QString TestEnvironment::dataFolder() const
{
    return root() + QStringLiteral("/data");
}
QString TestEnvironment::runtimeFolder() const
{
    return root() + QStringLiteral("/runtime");
}
QString TestEnvironment::workFolder() const
{
    return root() + QStringLiteral("/work");
}
QString TestEnvironment::resourceFolder() const
{
    return workFolder() + QStringLiteral("/resource");
}
QString TestEnvironment::imageFolder() const
{
    return resourceFolder() + QStringLiteral("/image");
}
QString TestEnvironment::dateFolder() const
{
    return workFolder() + QStringLiteral("/date");
}
QString TestEnvironment::shippedDatabasePath() const
{
    return resourceFolder() + QStringLiteral("/ZELK.db");
}
// Only a path: the constructor makes the APPDATA folder but not this one below it.
QString TestEnvironment::recordFolder() const
{
    return appDataFolder() + QStringLiteral("/ZELK_RECORD");
}
QString TestEnvironment::recordDatabasePath() const
{
    return recordFolder() + QStringLiteral("/ZELK.db");
}
QString TestEnvironment::passPhrase() const
{
    return m_options.passPhrase;
}

QString TestEnvironment::makeFolder(const QString &name) const
{
    const QString path = root() + QStringLiteral("/own/") + name;
    // A name used before loses its old contents here, which is what makes the folder empty on each
    // call.
    QDir(path).removeRecursively();
    makeDir(path);
    return path;
}

bool TestEnvironment::enterWorkFolder()
{
    // Saved on the first call only; a second call would record the work folder itself as the place
    // to return to.
    if (!changedWorkingDirectory) {
        savedWorkingDirectory = QDir::currentPath();
        changedWorkingDirectory = true;
    }
    return QDir::setCurrent(workFolder());
}

TestEnvironment *TestEnvironment::instance()
{
    return g_processEnvironment;
}

void TestEnvironment::installForProcess()
{
    if (g_processEnvironment)
        return;
    g_processEnvironment = new TestEnvironment();
    // Post routines run while the application object is being destroyed, so the environment goes
    // then and not at static destruction.
    qAddPostRoutine(destroyProcessEnvironment);
}
