#pragma once

#include <QtGlobal>

#include <functional>
#include <optional>

namespace platform::db::embedded {

class InstanceFile;

// The high-water marks of the sequences, kept in the instance's file (KL$SEQUENCE_MARKS): the number after the last
// block of numbers any program took. A program takes a block in one transaction of that file, which every program
// waits its turn for whatever transaction holds the data, and which is on disk before a number of the block is
// handed out; so no number is given twice, whichever program ends, or is killed, first. A sequence without a mark
// starts where the catalog's LAST_NUMBER says.
class SequenceMarks
{
public:
    explicit SequenceMarks(InstanceFile& file);

    // Runs `take` with the sequence's mark, or none, and stores the mark it returns, all as one transaction; the
    // error `take` raises leaves the mark as it was.
    void advance(qint64 sequenceId, const std::function<qint64(std::optional<qint64>)>& take);
    // The sequence starts again where the catalog says (created, restarted, or gone).
    void forget(qint64 sequenceId);

private:
    InstanceFile& m_file;
};

} // namespace platform::db::embedded
