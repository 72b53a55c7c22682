#pragma once

#include <QString>

struct FileDat;

// What the duplicates window needs of the main window while it changes the catalogue.
class DuplicateHost
{
public:
    // The caption of the main file list's date column.
    virtual QString dateColumnCaption() const = 0;
    // Before records go: the main window is busy and its file list lets go of them.
    virtual void beginRemovingRecords() = 0;
    // Takes a record out of the catalogue and the digest queue and disposes of it. Never the
    // record being digested.
    virtual void removeFileRecord(FileDat *record) = 0;
    // Afterwards: the catalogue counts as changed and the main list shows its folder again.
    virtual void endRemovingRecords() = 0;

protected:
    ~DuplicateHost() = default;
};
