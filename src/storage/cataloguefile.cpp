#include "storage/cataloguefile.h"

#include "storage/documenttree.h"
#include "storage/documentwriter.h"
#include "storage/readingwalk.h"
#include "storage/zlibstreams.h"

namespace {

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
    DeflatingFileSink sink(path);
    writeDocument(catalogue, sink, totals, progress);
    sink.finish();
}

void readCatalogueFile(const QString &path, Catalogue &catalogue, CatalogueTotals &totals,
                       const ProgressReport &progress)
{
    InflatingDevice device(path);
    DocumentTree tree = DocumentTree::parse(device, progress);
    readCatalogue(tree, catalogue, totals, progress);
}

QByteArray catalogueDocument(const Catalogue &catalogue)
{
    ByteArraySink sink;
    CatalogueTotals totals;
    writeDocument(catalogue, sink, totals, {});
    return sink.bytes;
}
