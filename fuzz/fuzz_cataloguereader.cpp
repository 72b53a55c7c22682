// Feeds the catalogue reader arbitrary input. The first byte chooses the form of the rest: odd,
// a catalogue file as it is (zlib stream and all); even, the document inside one, compressed
// here, so that mutations reach the XML. Every input must end in a catalogue or an Error, in
// bounded time and memory; a document the fast reader takes must read the same through the
// general parser.

#include "sequentialbytes.h"
#include "storage/cataloguefile.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>
#include <cstring>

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

Outcome read(QIODevice &device)
{
    // Far below this machine's memory, so that no input makes the fuzzer run out of it.
    ReadingLimits limits;
    limits.memoryBytes = 64 << 20;
    Catalogue catalogue;
    CatalogueTotals totals;
    Outcome outcome;
    try {
        readCatalogueData(device, u"fuzz.dat"_s, catalogue, totals, {}, limits);
    } catch (const Error &error) {
        outcome.error = error.message();
    }
    outcome.folders = catalogue.folderCount();
    outcome.records = totals.records;
    outcome.size = totals.size;
    return outcome;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const char *rest = reinterpret_cast<const char *>(data + 1);
    QByteArray file = data[0] & 1 ? QByteArray(rest, qsizetype(size - 1)) : compressed(rest, size - 1);
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    const Outcome outcome = read(buffer);
    SequentialBytes stream(file); // the general parser alone
    if (!(read(stream) == outcome))
        std::abort(); // the fast reader and the general parser disagree
    return 0;
}
