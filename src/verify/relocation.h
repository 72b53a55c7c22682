#pragma once

#include "catalogue/catalogue.h"
#include "workspace/job.h"

#include <functional>

#include <QString>

// Moving the real files of a catalogue folder's records to another disk place: every real path
// at or below the disk folder from has that part replaced by to. Folders match whole: /media/a
// does not take in /media/ab. Limited to one disk of the shelf, it leaves the records of every
// other disk as they are: two sticks may both have been mounted at the same place.
class Relocation
{
public:
    // top and every folder below it (the whole catalogue for none). from and to are disk folders, with or without a trailing '/'.
    // disk: only the records on that disk of the shelf; none for every record.
    Relocation(const Folder *top, const QString &from, const QString &to, Disk::Number disk = Disk::None);

    struct Preview
    {
        int changing = 0; // records whose real path would change
        int existing = 0; // of them, those whose new real file is a regular file
    };
    // Looks at the disk on the calling thread; RelocationPreview does it as a job.
    Preview preview(const Catalogue &catalogue) const;
    // Sets the new real paths; returns how many records changed.
    int apply(Catalogue &catalogue) const;

    // The disk folder the real paths go to.
    const QString &target() const { return m_to; }
    // The new real files of the records that would change.
    QStringList newFiles(const Catalogue &catalogue) const;

private:
    // The record's new real path, or empty text when it does not change.
    QString relocated(const FileDat &record) const;
    template <typename Visit>
    void forEachRecord(const Catalogue &catalogue, Visit visit) const;

    const Folder *m_top;
    QString m_from;
    QString m_to;
    Disk::Number m_disk;
};

// What a relocation would do, found as a job: the new real files are taken when it is made, on
// the catalogue's thread; the run looks at the disk only, so a slow or hung disk holds the job,
// never the window.
class RelocationPreview : public Job
{
public:
    RelocationPreview(const Relocation &relocation, const Catalogue &catalogue);

    bool run(JobControl &control) override;
    bool hasResults() const override { return false; } // the answer comes whole, at the end
    // Complete once the run returned true.
    const Relocation::Preview &preview() const { return m_preview; }

private:
    friend class Relocation;
    // Counts the new real files that exist; goOn is told the files looked at so far before each
    // one, and stops the count when it returns false. Returns whether the count went to the end.
    bool countExisting(const std::function<bool(qint64 done)> &goOn);

    QString m_target;
    QStringList m_files;
    Relocation::Preview m_preview;
};
