#pragma once

#include "storage/cataloguefile.h"

#include <QString>

// The backup name of a catalogue file: its extension replaced by ".bak", or ".bak" added to a
// name without one.
QString backupName(const QString &fileName);

// Saves the catalogue under fileName and keeps the file that stood there as the backup. The new
// catalogue is written completely beside the target first, so at every moment the chosen name
// or the backup name holds a complete catalogue; a failure leaves the previous file and no
// temporary file behind and throws.
void saveCatalogueFile(const Catalogue &catalogue, const QString &fileName, CatalogueTotals &totals,
                       const ProgressReport &progress = {});

// Keeps an existing file of the name as its backup, the previous backup making way: what saving
// a catalogue without folders does.
void moveToBackup(const QString &fileName);
