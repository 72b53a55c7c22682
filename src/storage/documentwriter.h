#pragma once

#include "storage/cataloguefile.h"

#include <QtGlobal>

// Takes the document in consecutive pieces.
class ByteSink
{
public:
    virtual void write(const char *data, qsizetype size) = 0;

protected:
    ~ByteSink() = default;
};

// Writes the catalogue document into the sink, one buffer at a time, so a catalogue of any size
// passes through a fixed amount of memory. The bytes are ISO-8859-1 text with every character
// beyond ASCII written as a numeric character reference. Adds to totals and reports progress.
void writeDocument(const Catalogue &catalogue, ByteSink &sink, CatalogueTotals &totals,
                   const ProgressReport &progress);
