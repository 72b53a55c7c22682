#pragma once

#include "storage/cataloguefile.h"
#include "storage/documenttree.h"

// Rebuilds the catalogue from a parsed document by following the "Folders" counts rather than
// searching the children, moving the tree's records into the catalogue, after its disks. Without recursion:
// the nesting may be as deep as the document makes it.
void readCatalogue(DocumentTree &tree, Catalogue &catalogue, CatalogueTotals &totals,
                   const ProgressReport &progress);
