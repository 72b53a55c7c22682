#pragma once

#include "catalogue/catalogue.h"
#include "catalogue/errors.h"
#include "catalogue/progress.h"

#include <QByteArray>
#include <QString>

// What a walk over the catalogue file counted: records and the sum of their sizes.
struct CatalogueTotals
{
    qint64 records = 0;
    qint64 size = 0;
};

// A catalogue document that cannot be read: not well-formed XML, a count that is no number, ...
class FormatError : public Error
{
public:
    using Error::Error;
};

// Writes the whole catalogue into path (created or truncated) as one zlib stream at level 9
// holding the XML document. Only called when the catalogue has at least one folder. Adds to
// totals; the progress total is the number of folders, a step follows every tenth folder.
// Throws FileError when the file cannot be created or written.
void writeCatalogueFile(const Catalogue &catalogue, const QString &path, CatalogueTotals &totals,
                        const ProgressReport &progress = {});

// Reads a catalogue file into an empty catalogue and adds to totals; the progress total is the
// document's folder count, a step follows every fifth pass of the walk; while the document is
// parsed, before the walk, the progress pulse beats now and then. Throws FileError,
// CompressionError with zlib's message, or FormatError with the parser's message and position
// or the conversion error of a count; the catalogue then holds what was read before the error.
void readCatalogueFile(const QString &path, Catalogue &catalogue, CatalogueTotals &totals,
                       const ProgressReport &progress = {});

// The uncompressed document: the same bytes that writeCatalogueFile compresses.
QByteArray catalogueDocument(const Catalogue &catalogue);
