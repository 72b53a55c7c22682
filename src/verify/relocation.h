#pragma once

#include "catalogue/catalogue.h"

#include <QString>

// Moving the real files of a catalogue folder's records to another disk place: every real path
// at or below the disk folder from has that part replaced by to. Folders match whole: /media/a
// does not take in /media/ab.
class Relocation
{
public:
    // top and every folder below it (the whole catalogue for none). from and to are disk folders, with or without a trailing '/'.
    Relocation(const Folder *top, const QString &from, const QString &to);

    struct Preview
    {
        int changing = 0; // records whose real path would change
        int existing = 0; // of them, those whose new real file is a regular file
    };
    Preview preview(const Catalogue &catalogue) const;
    // Sets the new real paths; returns how many records changed.
    int apply(Catalogue &catalogue) const;

private:
    // The record's new real path, or empty text when it does not change.
    QString relocated(const FileDat &record) const;
    template <typename Visit>
    void forEachRecord(const Catalogue &catalogue, Visit visit) const;

    const Folder *m_top;
    QString m_from;
    QString m_to;
};
