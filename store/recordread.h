#pragma once

#include "store/recorddatabaseerror.h"

#include <utility>

// What a read of the records found: the row, no such row, or nothing at all
// because the read failed. A failed read is never "no row": a caller that
// would write, delete, move on or report success after it stops, and tells
// the candidate with `failure` (showRecordWriteFailure) instead.
enum class RecordReadState {
    Found,   // the row (or the list, perhaps empty) was read
    Missing, // the read worked and there is no such row
    Failed,  // the records could not be read; `failure` says why
};

// The outcome of a read without its value (readFirstRecordRow).
struct RecordReadOutcome
{
    RecordReadState state = RecordReadState::Missing;
    RecordWrite failure; // success unless Failed

    bool found() const { return state == RecordReadState::Found; }
    bool missing() const { return state == RecordReadState::Missing; }
    bool failed() const { return state == RecordReadState::Failed; }
    // True when found: a missing row and a failed read both test false, so
    // a caller that must tell them apart asks failed().
    explicit operator bool() const { return found(); }

    static RecordReadOutcome foundRow() { return {RecordReadState::Found, RecordWrite::success()}; }
    static RecordReadOutcome missingRow() { return {RecordReadState::Missing, RecordWrite::success()}; }
    static RecordReadOutcome failedWith(const RecordWrite &failure)
    {
        return {RecordReadState::Failed, failure ? RecordWrite::failed(RecordFailure::Other) : failure};
    }
};

// A read of one row (or of a list) and what it found. `value` is a default
// T unless found.
template<typename T>
struct RecordRead : RecordReadOutcome
{
    T value{};

    RecordRead() = default;
    RecordRead(const RecordReadOutcome &outcome, T read = T())
        : RecordReadOutcome(outcome)
        , value(outcome.found() ? std::move(read) : T())
    {
    }

    static RecordRead of(T read) { return RecordRead(foundRow(), std::move(read)); }
    static RecordRead notThere() { return RecordRead(missingRow()); }
    static RecordRead unreadable(const RecordWrite &failure) { return RecordRead(failedWith(failure)); }

    const T &operator*() const { return value; }
    T &operator*() { return value; }
    const T *operator->() const { return &value; }
    T *operator->() { return &value; }
    // The value when found, else `fallback` (a missing row and a failed
    // read alike: only for callers that show and write nothing).
    T value_or(T fallback) const { return found() ? value : std::move(fallback); }
};
