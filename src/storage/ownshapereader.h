#pragma once

#include "storage/cataloguefile.h"
#include "storage/readinglimits.h"

class Inflater;

// Reads a document of exactly the shape writeDocument gives, the shape of every catalogue this
// program saved, straight into the catalogue, without the general parser and its tree: the
// declaration, markup and attributes byte for byte as written, texts of printable ASCII with
// character references, every count matching the elements it counts. What it accepts a
// conforming parser accepts too, and the general reading builds the same catalogue from it,
// totals and progress included. Returns false as soon as the document departs from that shape
// or passes the limits (the catalogue and totals then hold part of it); failures of the
// inflater are left to the caller.
bool readOwnShape(Inflater &inflater, Catalogue &catalogue, CatalogueTotals &totals,
                  const ReadingLimits &limits, const ProgressReport &progress);
