#pragma once

#include "verify/verification.h"

#include <optional>
#include <vector>

// Whether files on disk are in the catalogue already. Every file below the chosen disk folders,
// by the rules of adding a disk folder, is looked up by content among the catalogue's records
// with a digest: Catalogued, with every record holding that content; New; or Unreadable, with
// the reason. Only a file whose size some such record has is read.
class CatalogueCheck : public DiskReading
{
public:
    // Takes what it needs of the catalogue's records at once (size, digest, identity: a few
    // dozen bytes each), on the catalogue's thread; the run never looks at the catalogue.
    CatalogueCheck(const Catalogue &catalogue, const QStringList &diskFolders);

    struct Summary
    {
        qint64 cataloguedFiles = 0;
        qint64 cataloguedBytes = 0;
        qint64 newFiles = 0;
        qint64 newBytes = 0;
        qint64 unreadableFiles = 0;
    };
    // Complete once run() returned true.
    const Summary &summary() const { return m_summary; }

private:
    // An MD5 code as two numbers: the first and last sixteen hexadecimal digits.
    struct Digest
    {
        quint64 high;
        quint64 low;
    };
    struct Content
    {
        qint64 size;
        Digest digest;
        const FileDat *record;
    };
    struct ToRead
    {
        QString file;
        qint64 size;
    };

    static std::optional<Digest> parseDigest(QStringView code);
    static bool byContent(const Content &a, const Content &b)
    {
        return a.size != b.size ? a.size < b.size
                                : (a.digest.high != b.digest.high ? a.digest.high < b.digest.high : a.digest.low < b.digest.low);
    }
    void read() override;
    QStringList places() const override { return m_folders; }
    bool hasSize(qint64 size) const;
    void tellNew(VerifyResult &&result);
    void lookUp(const ToRead &file);

    std::vector<Content> m_contents; // by size, then digest
    QStringList m_folders;
    Summary m_summary;
};
