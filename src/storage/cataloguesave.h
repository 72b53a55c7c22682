#pragma once

#include "storage/cataloguefile.h"

#include <QString>

// The backup name of a catalogue file: its extension replaced by ".bak", or ".bak" added to a
// name without one.
QString backupName(const QString &fileName);

// What became of the backup when a catalogue was saved.
struct BackupOutcome
{
    enum Kind {
        Made,       // the previous file is the backup now
        NoPrevious, // there was no previous file
        SameName,   // the catalogue's name is its own backup name: no backup is kept
        Failed,     // no new backup could be made; the previous backup stays as it was
    };
    Kind kind = NoPrevious;
    QString reason; // why, when it failed
};

// Saves the catalogue under fileName and keeps the file that stood there as the backup. The new
// catalogue is written completely beside the target and synced to the disk first; the backup is
// made completely under a name of its own before it takes the backup name; then the new file
// takes the name by an atomic rename, and the folder is synced. So at every moment the chosen
// name or the backup name holds a complete catalogue. A symbolic link under the name stays a
// link: its target is saved (and backed up beside it); anything else than a regular file under
// the name is refused. A failure leaves the previous file and no temporary file behind and
// throws; a backup that cannot be made is no failure of the save but is told in the outcome.
// Temporary files that earlier saves of the same catalogue left behind when they were cut short
// are removed: the caller holds the catalogue's lock (CatalogueDocument does).
BackupOutcome saveCatalogueFile(const Catalogue &catalogue, const QString &fileName, CatalogueTotals &totals,
                                const ProgressReport &progress = {});

// Keeps an existing file of the name as its backup, the previous backup making way: what saving
// a catalogue without folders does. A name that is its own backup name stays as it is.
void moveToBackup(const QString &fileName);

// For tests: behave as on a file system without hard links (FAT on removable media), where the
// backup must be copied.
void setHardLinksAvailable(bool available);
