/*
 * Works out how much memory reading a catalogue may use, from the machine's physical memory and
 * any address-space limit of the process, and words the messages shown when reading passes one of
 * the limits.
 */
#include "storage/readinglimits.h"

#include <algorithm>

#include <sys/resource.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

ReadingLimits ReadingLimits::ofThisMachine()
{
    qint64 memory = qint64(::sysconf(_SC_PHYS_PAGES)) * qint64(::sysconf(_SC_PAGESIZE));
    rlimit addressSpace{};
    if (::getrlimit(RLIMIT_AS, &addressSpace) == 0 && addressSpace.rlim_cur != RLIM_INFINITY)
        memory = std::min(memory, qint64(addressSpace.rlim_cur));
    ReadingLimits limits;
    // The floor of 256 MiB is applied before the quarter, so the budget is never below 64 MiB; a
    // machine reporting 512 MiB gets 128 MiB.
    limits.memoryBytes = std::max<qint64>(memory, 256 << 20) / 4;
    return limits;
}

QString ReadingBudget::exceededMessage(const ReadingLimits &limits)
{
    // Rounded up to whole megabytes, so a limit of 1.5 MiB reads as 2 MB.
    return u"The catalogue is too large to read: it would need more than %1 MB of memory."_s.arg(
        (limits.memoryBytes + (1 << 20) - 1) >> 20);
}

QString ReadingLimits::textTooLongMessage()
{
    return u"A text is longer than %1 characters."_s.arg(LongestText);
}

QString ReadingLimits::elementTooLongMessage()
{
    return u"An element or text is larger than %1 MiB."_s.arg(LongestElement >> 20);
}
