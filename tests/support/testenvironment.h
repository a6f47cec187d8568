#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QTemporaryDir>

// A private world for one test program: temporary APPDATA, HOME,
// XDG_CONFIG_HOME, XDG_DATA_HOME and XDG_RUNTIME_DIR (0700), a work folder
// laid out like the install folder (resource/, resource/image/, date/), the
// settings store redirected into it, proxies cleared, the "SQLITECIPHER"
// driver registered and a known database pass phrase in the settings.
//
// Use it from initTestCase(), before any widget or settings access:
//
//     std::unique_ptr<TestEnvironment> env;
//     void initTestCase() { env = std::make_unique<TestEnvironment>(); }
//
// or for the whole process, before the test object runs:
//
//     ZELK_TEST_ENVIRONMENT_AT_STARTUP   // in the test's .cpp, file scope
//
// which builds it as soon as the application object exists and removes it
// when the application ends (TestEnvironment::instance() returns it).
// Everything changed (variables, the working directory, and the settings
// paths when an outer environment is alive) is restored and the folders are
// removed when the object is destroyed. Environments may nest.
class TestEnvironment
{
public:
    struct Options
    {
        bool enterWorkFolder = false; // chdir into workFolder()
        QString passPhrase = QStringLiteral("246810");
    };

    TestEnvironment();
    explicit TestEnvironment(const Options &options);
    ~TestEnvironment();

    TestEnvironment(const TestEnvironment &) = delete;
    TestEnvironment &operator=(const TestEnvironment &) = delete;

    bool isValid() const;

    QString root() const;
    QString appDataFolder() const;       // $APPDATA
    QString homeFolder() const;          // $HOME
    QString configFolder() const;        // $XDG_CONFIG_HOME
    QString dataFolder() const;          // $XDG_DATA_HOME
    QString runtimeFolder() const;       // $XDG_RUNTIME_DIR, mode 0700
    QString workFolder() const;          // install-folder layout
    QString resourceFolder() const;      // <work>/resource
    QString imageFolder() const;         // <work>/resource/image
    QString dateFolder() const;          // <work>/date
    QString shippedDatabasePath() const; // <work>/resource/ZELK.db
    QString recordFolder() const;        // $APPDATA/ZELK_RECORD
    QString recordDatabasePath() const;  // $APPDATA/ZELK_RECORD/ZELK.db
    QString passPhrase() const;

    // A fresh empty folder under root() for one test's own files.
    QString makeFolder(const QString &name) const;

    // chdir into the work folder (undone on destruction).
    bool enterWorkFolder();

    // Process-wide environment made by ZELK_TEST_ENVIRONMENT_AT_STARTUP.
    static TestEnvironment *instance();
    static void installForProcess();

private:
    void setVariable(const char *name, const QByteArray &value);
    void unsetVariable(const char *name);

    Options m_options;
    QTemporaryDir m_dir;
    bool valid = false;
    QHash<QByteArray, QByteArray> savedVariables;
    QList<QByteArray> unsetVariables;
    QString savedWorkingDirectory;
    bool changedWorkingDirectory = false;
};

// Qt's start-up hook takes a plain function name, not a qualified one.
#define ZELK_TEST_ENVIRONMENT_AT_STARTUP \
    static void zelkInstallTestEnvironment() \
    { \
        TestEnvironment::installForProcess(); \
    } \
    Q_COREAPP_STARTUP_FUNCTION(zelkInstallTestEnvironment)
