#pragma once

// Holds the writes or the syncs of every database file and journal (SQLite's
// flush of a commit to the disk) made on a thread other than the one that
// made it, as a disk or a network share that stalls would: the writer waits
// in it, with the locks it holds (a sync: the file held whole; a write: the
// file held to other writers only), until release(), destruction or, at the
// latest, `answersAfterMs` from its making (a wait on it that should not be
// made then ends in a failed check rather than a test that hangs).
// Connections opened before the first StalledDisk of the process are not
// held.
class StalledDisk
{
public:
    enum class Step { Write, Sync };

    explicit StalledDisk(Step step = Step::Sync, int answersAfterMs = 30000);
    ~StalledDisk();
    StalledDisk(const StalledDisk &) = delete;
    StalledDisk &operator=(const StalledDisk &) = delete;

    // Lets every held write and sync go on, now and from now on.
    void release();
    // How many writers are held now.
    int heldCount() const;
};
