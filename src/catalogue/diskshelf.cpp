/*
 * Converts shelf dates to and from their catalogue text, picks the name a disk is shown by, and
 * keeps the shelf's disks in one vector in the order they became known. Lookups scan that vector
 * by number or by identity. The changing calls (insert, add, replace, remove) keep every number
 * unique and never None.
 */
#include "catalogue/diskshelf.h"

#include <algorithm>

QString shelfDateText(const QDateTime &when)
{
    // An invalid date gives empty text. Converting to UTC first makes the ISO text end in "Z".
    return when.isValid() ? when.toUTC().toString(Qt::ISODate) : QString();
}

QDateTime shelfDateOf(QStringView text)
{
    if (text.isEmpty())
        return {};
    const QDateTime when = QDateTime::fromString(text.toString(), Qt::ISODate);
    // A text with an offset comes back as the same instant in UTC; an unparsable text gives an
    // invalid date.
    return when.isValid() ? when.toUTC() : QDateTime();
}

QString Disk::displayName() const
{
    if (!name.isEmpty())
        return name;
    if (!label.isEmpty())
        return label;
    return mountPoint;
}

const Disk *DiskShelf::find(Disk::Number number) const
{
    const auto found = std::find_if(m_disks.begin(), m_disks.end(), [&](const Disk &disk) { return disk.number == number; });
    // The pointer points into m_disks, so a later insert or add may move the element it points to.
    return found == m_disks.end() ? nullptr : &*found;
}

const Disk *DiskShelf::find(const DiskIdentity &identity) const
{
    const auto found = std::find_if(m_disks.begin(), m_disks.end(), [&](const Disk &disk) { return disk.identity == identity; });
    return found == m_disks.end() ? nullptr : &*found;
}

bool DiskShelf::insert(const Disk &disk)
{
    if (disk.number == Disk::None || find(disk.number))
        return false;
    m_disks.push_back(disk);
    return true;
}

Disk::Number DiskShelf::add(Disk disk)
{
    Disk::Number highest = Disk::None;
    for (const Disk &known : m_disks)
        highest = std::max(highest, known.number);
    // Worked example: numbers 1, 2 and 65535 give highest 65535, and 65535 + 1 stored in a quint16
    // wraps to 0 (None). The search below then starts at 1, skips 1 and 2, and takes 3. An empty
    // shelf gets 1.
    Disk::Number number = highest + 1;
    if (number == Disk::None) { // past the largest: a gap below is free
        number = 1;
        // When every number from 1 to 65535 is taken, the increment wraps to 0. No disk holds 0,
        // so the loop stops there.
        while (find(number))
            ++number;
    }
    if (number == Disk::None)
        return Disk::None;
    disk.number = number;
    m_disks.push_back(std::move(disk));
    return number;
}

bool DiskShelf::replace(const Disk &disk)
{
    for (Disk &known : m_disks) {
        if (known.number == disk.number) {
            // The whole disk is overwritten, identity included. Only the first match is replaced,
            // which is enough because numbers are unique.
            known = disk;
            return true;
        }
    }
    return false;
}

bool DiskShelf::remove(Disk::Number number)
{
    return std::erase_if(m_disks, [&](const Disk &disk) { return disk.number == number; }) != 0;
}
