/*
 * Keeps one finished database file and copies it over the record path on request. m_path is set
 * only once `fill` has succeeded, so restore() fails until a build() has worked.
 */
#include "support/fixturetemplate.h"

#include "support/testenvironment.h"

#include "store/appconfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

bool FixtureTemplate::build(const TestEnvironment &environment,
                            const std::function<bool(const QString &path)> &fill)
{
    m_path.clear();
    const QString folder = environment.makeFolder(QStringLiteral("fixture-template"));
    if (folder.isEmpty() || !QDir().mkpath(QFileInfo(AppConfig::recordDbPath).path()))
        return false;
    const QString path = folder + QStringLiteral("/bank.db");
    if (!fill || !fill(path))
        return false;
    m_path = path;
    return true;
}

bool FixtureTemplate::restore() const
{
    return !m_path.isEmpty() && copyInto(m_path, AppConfig::recordDbPath);
}

bool FixtureTemplate::copyInto(const QString &source, const QString &target)
{
    // QFile::copy() never overwrites, so an old target has to go first.
    if (QFileInfo::exists(target) && !QFile::remove(target))
        return false;
    return QFile::copy(source, target) && QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
}
