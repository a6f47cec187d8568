#pragma once

#include <QString>

#include <functional>

class TestEnvironment;

// A record database built once per test program and handed to every test
// as a fresh copy, so no test sees what an earlier one wrote:
//
//     FixtureTemplate fixture;
//     void initTestCase() { ...; QVERIFY(fixture.build(*environment, buildFixture)); }
//     void init()         { QVERIFY(fixture.restore()); }
//
// build() makes the template in a folder of the environment with `fill`
// (which gets the path to write) and makes sure the record folder exists;
// restore() replaces AppConfig::recordDbPath by a copy only the user can
// read and write, as the program's own first copy is.
class FixtureTemplate
{
public:
    bool build(const TestEnvironment &environment, const std::function<bool(const QString &path)> &fill);
    bool restore() const;
    // Replaces `target` by a user-only copy of `source`.
    static bool copyInto(const QString &source, const QString &target);

    QString path() const { return m_path; }

private:
    QString m_path;
};
