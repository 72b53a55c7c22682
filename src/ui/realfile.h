#pragma once

#include <QString>

#include <functional>
#include <vector>

struct FileDat;
class Prompts;
class QUrl;

// Hands a URL to the desktop, which opens it with its program for it.
using UrlOpener = std::function<bool(const QUrl &)>;

// What a window says when there is no real file to open, in that window's words.
struct RealFileTexts
{
    QString nothingSelected;
    QString withoutRealPath;
    QString missing; // %1: the file
};

// Opens the real file of the first record, or tells why it cannot. notFound, when given, hears
// of the record whose file is not there before the user is told.
void openFirstRealFile(const std::vector<FileDat *> &records, Prompts &prompts, const RealFileTexts &texts,
                       const UrlOpener &open, const std::function<void(const FileDat &)> &notFound = {});
