#pragma once

#include "copies/contentcopies.h"
#include "workspace/job.h"

// Counts the copies of a catalogue's contents off the catalogue's thread, from the input taken
// beforehand on it (copiesInput() or a CopiesInputReader); the one result is the count,
// delivered when it is complete.
// Its records and folders are those of the input: whoever takes the result drops it when the
// catalogue disposes of any of them meanwhile. It reads no disk, so it needs no turn on one.
class CopiesJob : public ResultsJob<ContentCopies>
{
public:
    explicit CopiesJob(CopiesInput input) : m_input(std::move(input)) {}

    bool run(JobControl &control) override;

private:
    CopiesInput m_input;
};
