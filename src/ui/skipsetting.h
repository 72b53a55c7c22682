#pragma once

#include "catalogue/skiplist.h"

#include <QStringList>

// What adding disk folders and looking for new files pass over, as the user set it in the
// options menu; kept with QSettings, as the language is. By default the system names are passed
// over.
bool rememberedSkipping();
void rememberSkipping(bool on);

// The user's patterns; the system ones until the user changes them. Remembering none, or the
// system ones, goes back to the system ones (and to those of a later version).
QStringList rememberedSkipPatterns();
void rememberSkipPatterns(const QStringList &patterns);

// The list to read disks with: the remembered patterns, or none when skipping is off.
SkipList rememberedSkipList();
