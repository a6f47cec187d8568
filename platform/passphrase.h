#pragma once

#include <QString>

// The pass phrase of the question and record databases: one line of six
// digits kept in the settings store. It must stay the same across rebuilds
// (the candidate's record database is encrypted with it), is never part of
// the sources and never goes to debug output.
class PassPhrase
{
public:
    // Settings key that holds the pass phrase.
    static QString settingKey(); // "database/passphrase"

    // The stored pass phrase, unchanged. Returns an empty text and sets `ok`
    // to false when the store cannot be read or holds no pass phrase; the
    // caller reports that.
    static QString read(bool *ok = nullptr);

    // The stored pass phrase; when there is none yet, a new random one of
    // six digits is created and stored (user-only file). An existing value
    // is never replaced. Empty with `ok` false when it cannot be stored.
    static QString ensure(bool *ok = nullptr);

    // The pass phrase for building a question bank: the stored one, else a
    // new one (as ensure()) but only while no record database exists at
    // `recordDatabasePath`, since that file is encrypted with the lost
    // phrase and a new one would make it unreadable. Empty, with the reason
    // in `refusal`, when it refuses or fails.
    static QString ensureForNewBank(const QString &recordDatabasePath, QString *refusal);

    // Stores `passPhrase` (user-only file). Returns false on failure.
    static bool store(const QString &passPhrase);

    // A new random pass phrase of six digits from the system's generator.
    static QString generate();

    // True for exactly six ASCII digits.
    static bool isWellFormed(const QString &passPhrase);
};
