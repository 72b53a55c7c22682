#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>

class SumvaneForm;

// Writes a file of the fixture, making its folders; returns its path. Fails the run if it cannot.
QString writeTestFile(const QString &path, const QByteArray &content = "x");

// Holds every digest at its start until released; a stop request lets it go on at once. Counts
// the digests that reached it; the first `admitted` ones pass without waiting.
struct DigestGate
{
    std::atomic<bool> released{false};
    std::atomic<int> entered{0};
    std::atomic<int> admitted{0};

    void install(SumvaneForm *form);
    ~DigestGate() { released = true; }
};
