#pragma once

#include "catalogue/catalogue.h"
#include "catalogue/errors.h"
#include "catalogue/progress.h"
#include "storage/readinglimits.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <limits>

// What a walk over the catalogue file counted: records and the sum of their sizes.
struct CatalogueTotals
{
    qint64 records = 0;
    qint64 size = 0;

    // Sizes near the 64-bit limits would overflow the sum: it stops at them.
    void addSize(qint64 recordSize)
    {
        if (__builtin_add_overflow(size, recordSize, &size))
            size = recordSize < 0 ? std::numeric_limits<qint64>::min()
                                  : std::numeric_limits<qint64>::max();
    }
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
// document's folder count, a step follows every fifth pass of the walk; the progress pulse
// beats now and then. Throws FileError, CompressionError with zlib's message, or FormatError
// with the parser's message and position, the conversion error of a count, or the limit that
// the document would pass; the catalogue then holds what was read before the error.
void readCatalogueFile(const QString &path, Catalogue &catalogue, CatalogueTotals &totals,
                       const ProgressReport &progress = {},
                       const ReadingLimits &limits = ReadingLimits::ofThisMachine());
// The same for a catalogue file's bytes in a device open for reading; name is the file's name
// in messages.
void readCatalogueData(QIODevice &source, const QString &name, Catalogue &catalogue,
                       CatalogueTotals &totals, const ProgressReport &progress,
                       const ReadingLimits &limits);

// The uncompressed document: the same bytes that writeCatalogueFile compresses.
QByteArray catalogueDocument(const Catalogue &catalogue);
