/*
 * Writes a catalogue as a zlib-compressed XML document and reads one back. Writing sends
 * writeDocument's output through a sink: a deflating file sink for files, or a memory sink for the
 * uncompressed bytes. Reading opens the file and, on a seekable device, first tries the fast
 * reader. If that reader does not accept the document, the catalogue and totals are restored and
 * the general parser reads from the first byte.
 */
#include "storage/cataloguefile.h"

#include "storage/documenttree.h"
#include "storage/documentwriter.h"
#include "storage/ownshapereader.h"
#include "storage/readingwalk.h"
#include "storage/zlibstreams.h"

using namespace Qt::StringLiterals;

namespace {

// Keeps the uncompressed document in memory so that catalogueDocument can return it.
class ByteArraySink : public ByteSink
{
public:
    void write(const char *data, qsizetype size) override { bytes.append(data, size); }

    QByteArray bytes;
};

} // namespace

void writeCatalogueFile(const Catalogue &catalogue, const QString &path, CatalogueTotals &totals,
                        const ProgressReport &progress)
{
    DeflatingFileSink sink(path, progress.written);
    writeDocument(catalogue, sink, totals, progress);
    sink.finish();
}

void readCatalogueFile(const QString &path, Catalogue &catalogue, CatalogueTotals &totals,
                       const ProgressReport &progress, const ReadingLimits &limits)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw FileError(fileMessage(u"open", file));
    readCatalogueData(file, path, catalogue, totals, progress, limits);
}

// A document of the program's own shape is read by the fast reader; any other, from the start
// again, by the general parser, whose messages then tell what is wrong with it.
void readCatalogueData(QIODevice &source, const QString &name, Catalogue &catalogue,
                       CatalogueTotals &totals, const ProgressReport &progress,
                       const ReadingLimits &limits)
{
    // A sequential device cannot be rewound for a second attempt, so it goes straight to the
    // general parser.
    if (!source.isSequential()) {
        // Kept so that a failed or declined fast read can be undone before the error is thrown or
        // the parser starts.
        const CatalogueTotals before = totals;
        Inflater inflater(source, name);
        const bool read = readOwnShape(inflater, catalogue, totals, limits, progress);
        // A broken stream, or an accepted read whose compressed stream did not end whole, empties
        // the catalogue before throwUnlessWhole reports it.
        if (inflater.failed() || (read && !inflater.endedWhole())) {
            catalogue.clearCatalogue();
            totals = before;
            inflater.throwUnlessWhole();
        }
        if (read)
            return;
        catalogue.clearCatalogue();
        totals = before;
        // Rewinds so the parser reads from the first byte; a failed rewind becomes a FileError.
        if (!source.seek(0))
            throw FileError(fileMessage(u"read", name, source.errorString()));
    }
    Inflater inflater(source, name);
    DocumentTree tree = DocumentTree::parse(inflater, limits, progress);
    readCatalogue(tree, catalogue, totals, progress);
}

QByteArray catalogueDocument(const Catalogue &catalogue)
{
    ByteArraySink sink;
    CatalogueTotals totals;
    writeDocument(catalogue, sink, totals, {});
    return sink.bytes;
}
