#pragma once

#include "catalogue/diskshelf.h"

#include <QCoreApplication>
#include <QString>

#include <unordered_map>

class DiskLocator;

// The disks of the shelf as lists name them: the disk's name, and while it is not connected a
// word that says so. Taken from the shelf and the mounts at one moment: whoever shows them takes
// them again when either changes.
class DiskCaptions
{
    Q_DECLARE_TR_FUNCTIONS(DiskCaptions)

public:
    DiskCaptions() = default;
    DiskCaptions(const DiskShelf &shelf, const DiskLocator &locator);

    // Empty for a number that names no disk of the shelf.
    QString text(Disk::Number number) const;

private:
    std::unordered_map<Disk::Number, QString> m_texts;
};
