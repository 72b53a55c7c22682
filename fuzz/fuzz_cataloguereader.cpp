// Feeds the catalogue reader arbitrary input. The first byte chooses the form of the rest: odd,
// a catalogue file as it is (zlib stream and all); even, the document inside one, compressed
// here, so that mutations reach the XML. Every input must end in a catalogue or an Error, in
// bounded time and memory; a document the fast reader takes must read the same through the
// general parser. A document it gives up on is read by the general parser alone, as loading
// does, so the slowest inputs are not parsed twice.

#include "sequentialbytes.h"
#include "storage/cataloguefile.h"
#include "storage/ownshapereader.h"
#include "storage/zlibstreams.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

#include <zlib.h>

using namespace Qt::StringLiterals;

namespace {

// A small window and little memory: the fuzzer runs this for every input.
QByteArray compressed(const char *data, size_t size)
{
    z_stream z{};
    deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, 9, 1, Z_DEFAULT_STRATEGY);
    QByteArray stream(qsizetype(deflateBound(&z, uLong(size))), '\0');
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
    z.avail_in = uInt(size);
    z.next_out = reinterpret_cast<Bytef *>(stream.data());
    z.avail_out = uInt(stream.size());
    deflate(&z, Z_FINISH);
    stream.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    return stream;
}


struct Outcome
{
    qint64 folders = 0;
    qint64 records = 0;
    qint64 size = 0;
    QString error;

    friend bool operator==(const Outcome &, const Outcome &) = default;
};

// Far below this machine's memory, so that no input makes the fuzzer run out of it.
ReadingLimits fuzzLimits()
{
    ReadingLimits limits;
    limits.memoryBytes = 64 << 20;
    return limits;
}

Outcome outcomeOf(const Catalogue &catalogue, const CatalogueTotals &totals)
{
    Outcome outcome;
    outcome.folders = catalogue.folderCount();
    outcome.records = totals.records;
    outcome.size = totals.size;
    return outcome;
}

// What the general parser reads from a one-way stream, which the fast reader never sees.
Outcome readByGeneralParser(const QByteArray &file)
{
    SequentialBytes stream(file);
    Catalogue catalogue;
    CatalogueTotals totals;
    QString error;
    try {
        readCatalogueData(stream, u"fuzz.dat"_s, catalogue, totals, {}, fuzzLimits());
    } catch (const Error &failure) {
        error = failure.message();
    }
    Outcome outcome = outcomeOf(catalogue, totals);
    outcome.error = error;
    return outcome;
}

// The fast reader's outcome, or nothing when it gives up on the document.
std::optional<Outcome> readByOwnShape(QByteArray &file)
{
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    Inflater inflater(buffer, u"fuzz.dat"_s);
    Catalogue catalogue;
    CatalogueTotals totals;
    if (!readOwnShape(inflater, catalogue, totals, fuzzLimits(), {}) || !inflater.endedWhole())
        return std::nullopt;
    return outcomeOf(catalogue, totals);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const char *rest = reinterpret_cast<const char *>(data + 1);
    QByteArray file = data[0] & 1 ? QByteArray(rest, qsizetype(size - 1)) : compressed(rest, size - 1);
    const std::optional<Outcome> fast = readByOwnShape(file);
    const Outcome general = readByGeneralParser(file);
    if (fast && !(*fast == general))
        std::abort(); // the fast reader and the general parser disagree
    return 0;
}
