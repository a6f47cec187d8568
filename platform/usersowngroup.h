#pragma once

#include <sys/types.h>

#include <ctime>
#include <functional>

// Whether a group is the user's own, which no other account can be in: the
// group a system that gives every user one makes folders writable for.
// Named after the user, it lists no one else and is no one else's primary
// group; a group whose accounts cannot be looked through (a read that
// fails, a walk that does not even meet the user, an account file that
// cannot be looked at) is shared.
//
// Looking costs a walk through every account, so the verdict of the last
// walk is taken again for as long as /etc/passwd and /etc/group are the
// same files with the same size and times, whatever dates they bear; once
// either changes, the accounts are walked again, once. A verdict is kept
// only from a walk the files did not change during, and only once no later
// change could keep their stamp: a change in the clock's current step is
// waited out (a few milliseconds), and the verdict is let go if the clock
// leaves the span in which that holds (set back below the files' last
// change, or come up to one dated ahead of it).
class UsersOwnGroup
{
public:
    static bool contains(gid_t gid);

    // While one lives on a thread, a verdict the last walk cannot give is
    // not waited for there (the screen's thread): the walk runs on a thread
    // of its own, the group counts as shared meanwhile, and wasDeferred()
    // tells that whatever was decided meanwhile is to be decided again, at
    // a later look.
    class NoWaiting
    {
    public:
        NoWaiting();
        ~NoWaiting();
        NoWaiting(const NoWaiting &) = delete;
        NoWaiting &operator=(const NoWaiting &) = delete;
        bool wasDeferred() const { return deferred; }

    private:
        friend class UsersOwnGroup;
        NoWaiting *outer;
        bool deferred = false;
    };

    // Walks through the accounts made in this process so far.
    static int walks();
    // Waits until no walk started by a NoWaiting look runs.
    static void waitForWalks();

    // For tests: the clock the files' change times are compared with (the
    // system's when null), and a call made in every walk once it has read
    // the accounts, before it looks at the files again.
    using Clock = timespec (*)();
    static void setClock(Clock clock);
    static void setWalkedHook(std::function<void()> hook);
};
