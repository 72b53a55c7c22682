/*
 * Looks the files below disk folders up among the catalogue's records by size and content digest.
 * The constructor gathers size, parsed digest and record of each record whose digest parses,
 * sorted with byContent; hasSize relies on that order putting size first. read walks every folder
 * before reading anything: files of a size no record has are told as New at once, the rest are
 * collected with their byte total, then each is read and matched by size and digest against the
 * sorted list. Counts of new, catalogued and unreadable files go to m_summary.
 */
#include "verify/cataloguecheck.h"

#include "catalogue/support.h"

#include <algorithm>
#include <array>
#include <optional>
#include <tuple>

namespace {

// The value of a hexadecimal digit, or -1; one look-up per character, as a million codes are read
// when a check starts.
int hexValue(char16_t c)
{
    // Built once, on the first call.
    static const auto values = [] {
        std::array<qint8, 128> table;
        table.fill(-1);
        for (int i = 0; i < 10; ++i)
            table[size_t('0' + i)] = qint8(i);
        for (int i = 0; i < 6; ++i) {
            table[size_t('a' + i)] = qint8(10 + i);
            table[size_t('A' + i)] = qint8(10 + i);
        }
        return table;
    }();
    // No character beyond 127 is a digit.
    return c < 128 ? values[c] : -1;
}

// Sixteen hexadecimal digits as a number; none when one of them is no digit.
std::optional<quint64> hexNumber(QStringView digits)
{
    quint64 number = 0;
    for (const QChar c : digits) {
        const int value = hexValue(c.unicode());
        if (value < 0)
            return std::nullopt;
        // Each digit adds four bits: "1f" gives 1, then 0x1f, 31; sixteen digits fill the 64 bits
        // exactly.
        number = number << 4 | quint64(value);
    }
    return number;
}

} // namespace

std::optional<CatalogueCheck::Digest> CatalogueCheck::parseDigest(QStringView code)
{
    // Exactly 32 digits in either case; anything else, an empty digest included, gives none, so
    // records without a digest never enter m_contents.
    if (code.size() != 32)
        return std::nullopt;
    const std::optional<quint64> high = hexNumber(code.left(16));
    const std::optional<quint64> low = hexNumber(code.mid(16));
    if (!high || !low)
        return std::nullopt;
    return Digest{*high, *low};
}

CatalogueCheck::CatalogueCheck(const Catalogue &catalogue, const QStringList &diskFolders)
    : m_folders(diskFolders)
{
    // Counting first lets the list be reserved once.
    size_t records = 0;
    catalogue.forEachFolder([&](const Folder *folder) { records += folder->records().size(); });
    m_contents.reserve(records);
    catalogue.forEachFolder([&](const Folder *folder) {
        for (const auto &record : folder->records()) {
            if (const std::optional<Digest> digest = parseDigest(record->md5.view()))
                m_contents.push_back({record->size, *digest, record.get()});
        }
    });
    std::sort(m_contents.begin(), m_contents.end(), [](const Content &a, const Content &b) { return byContent(a, b); });
}

bool CatalogueCheck::hasSize(qint64 size) const
{
    const auto found = std::lower_bound(m_contents.begin(), m_contents.end(), size,
                                        [](const Content &content, qint64 wanted) { return content.size < wanted; });
    return found != m_contents.end() && found->size == size;
}

void CatalogueCheck::read()
{
    // Every file is looked at first: those of a size no record has are new at once, and the bytes
    // to read are known before reading starts.
    std::vector<ToRead> toRead;
    for (const QString &folder : m_folders) {
        for (const QString &file : readTree(folder)) {
            checkStop();
            const std::optional<RegularFileFacts> facts = regularFileFacts(file);
            if (!facts)
                continue; // gone since the folder was read
            ++m_progress.filesTotal;
            // Without a record of equal size no content can match, so such a file is not read and
            // adds nothing to bytesTotal.
            if (hasSize(facts->size)) {
                toRead.push_back({file, facts->size});
                m_progress.bytesTotal += facts->size;
                continue;
            }
            tellNew({VerifyOutcome::New, nullptr, file, facts->size, facts->date, facts->exactTime, {}, {}, {}});
            advance(0);
        }
    }
    for (const ToRead &file : toRead)
        lookUp(file);
}

void CatalogueCheck::tellNew(VerifyResult &&result)
{
    ++m_summary.newFiles;
    m_summary.newBytes += result.size;
    tell(std::move(result));
}

void CatalogueCheck::lookUp(const ToRead &file)
{
    VerifyResult result = readFile(file.file, file.size);
    if (result.outcome == VerifyOutcome::Missing)
        return; // gone since the folder was read
    if (result.outcome == VerifyOutcome::Unreadable) {
        ++m_summary.unreadableFiles;
        tell(std::move(result));
        return;
    }
    // A digest that does not parse finds no holders, so the file is told as New.
    if (const std::optional<Digest> digest = parseDigest(result.digest)) {
        const Content wanted{result.size, *digest, nullptr};
        // Every record with that size and digest is listed, when the catalogue holds the same
        // content several times.
        const auto [first, last] = std::equal_range(m_contents.begin(), m_contents.end(), wanted, byContent);
        for (auto entry = first; entry != last; ++entry)
            result.holders.push_back(entry->record);
    }
    if (result.holders.empty()) {
        result.outcome = VerifyOutcome::New;
        tellNew(std::move(result));
        return;
    }
    result.outcome = VerifyOutcome::Catalogued;
    ++m_summary.cataloguedFiles;
    m_summary.cataloguedBytes += result.size;
    tell(std::move(result));
}
