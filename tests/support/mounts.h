#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include <unistd.h>

// Filesystems mounted by a test for the life of the object, unmounted in the reverse order.
// Mounting needs root (CI runs as root); a test that cannot mount says so and skips.
struct Mounts
{
    QStringList points;

    Mounts() = default;
    Mounts(const Mounts &) = delete;
    Mounts &operator=(const Mounts &) = delete;
    ~Mounts()
    {
        while (!points.isEmpty())
            unmount(points.last());
    }

    static bool canMount() { return ::geteuid() == 0; }

    static bool run(const QString &program, const QStringList &arguments)
    {
        QProcess process;
        process.start(program, arguments);
        return process.waitForFinished(60'000) && process.exitStatus() == QProcess::NormalExit
            && process.exitCode() == 0;
    }
    bool mount(const QStringList &arguments)
    {
        if (!QDir().mkpath(arguments.last()) || !run(QStringLiteral("mount"), arguments))
            return false;
        points << arguments.last();
        return true;
    }
    bool unmount(QString point) // a copy: it may be one of points
    {
        points.removeOne(point);
        return run(QStringLiteral("umount"), {point});
    }
    // A small ext4 filesystem in an image file, made with the given mkfs.ext4 options.
    static bool makeImage(const QString &image, const QStringList &options = {})
    {
        QFile file(image);
        if (!file.open(QIODevice::WriteOnly) || !file.resize(8 << 20))
            return false;
        file.close();
        return run(QStringLiteral("mkfs.ext4"), QStringList{QStringLiteral("-q"), QStringLiteral("-F")} + options + QStringList{image});
    }
    bool mountImage(const QString &image, const QString &point)
    {
        return mount({QStringLiteral("-o"), QStringLiteral("loop"), image, point});
    }
};
