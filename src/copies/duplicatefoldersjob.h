#pragma once

#include "copies/duplicatefolders.h"
#include "workspace/job.h"

// The search for duplicate folders, run by a JobRunner on a tree taken beforehand on the
// catalogue's thread: it holds folder numbers only, which whoever started it maps back to what it
// took them from. The progress counts records (see findDuplicateFolders). It reads no disk, so it needs no turn on one.
class DuplicateFoldersJob : public Job
{
public:
    DuplicateFoldersJob(ContentTree tree, DuplicateFolderOptions options);

    bool run(JobControl &control) override;
    bool hasResults() const override { return false; } // all at the end

    // Read once the run ended; empty when it was stopped.
    const DuplicateFolders &found() const { return m_found; }

private:
    ContentTree m_tree;
    const DuplicateFolderOptions m_options;
    DuplicateFolders m_found;
};
