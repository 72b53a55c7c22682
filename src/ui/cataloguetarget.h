#pragma once

#include <QString>

class Prompts;
class Workspace;

// Whether an export would write over the open catalogue's file or its backup; says so to the user
// then. Every window's export asks it before writing.
bool refusedAsCatalogueFile(const Workspace &workspace, Prompts &prompts, const QString &target);
