#pragma once

#include "catalogue/diskfolder.h"
#include "catalogue/skiplist.h"
#include "storage/cataloguefile.h"

#include <QString>

class Catalogue;
struct Disk;
class CatalogueDocument;
class Console;
struct Disk;
class Folder;
class Workspace;
struct CommandInput;

// Reading and saving the catalogue file as every command does.

// Whether a catalogue file is under the name: false only when nothing is. A name that cannot be
// looked at (no permission, an input/output error) or that holds no regular file ends the
// command (FileError): a catalogue that cannot be read is never taken for a missing one.
bool catalogueFileExists(const QString &fileName);
// Reads an existing catalogue file; a missing or damaged one ends the command (FileError).
CatalogueTotals loadCatalogue(const QString &fileName, CatalogueDocument &document);

// Ends the command before anything is written when the output (what it is: "report") would
// replace the catalogue loaded into the workspace, or its backup, under any name: a second name,
// or a symbolic link to it.
void refuseToReplaceCatalogue(const Workspace &workspace, const QString &output, const QString &what);

// The folder a catalogue folder path names; UsageError when there is none.
Folder *existingFolder(const Catalogue &catalogue, const QString &path);
// The disk of the shelf that text names (number, UUID, name or label); UsageError when none
// does, or when it names several, which are listed by number.
const Disk &namedDisk(const Catalogue &catalogue, const QString &text);

// Saves the catalogue with the backup rule and tells what became of the backup.
// Names on standard error what reading disk folders left out; returns how many.
qsizetype reportReadProblems(const DiskReadProblems &problems, Console &console);
// What reading disk folders passes over, as the options say: the system names, nothing with
// --all, or the patterns of the file that --skip-list names (one per line).
SkipList skipListOption(const CommandInput &input);
// Tells on standard error how many entries the skip list passed over, when it passed over any.
void reportPassedOver(qsizetype count, Console &console);
// Holds the catalogue file against other writers until the document goes, and reads it when it
// exists: a command that adds to a catalogue creates a missing one.
void openForChange(const QString &catalogueFile, CatalogueDocument &document);
void saveCatalogue(CatalogueDocument &document, const QString &catalogueFile, Console &console);
