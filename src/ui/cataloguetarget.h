#pragma once

#include <QString>

#include <functional>
#include <vector>

class Prompts;
class Workspace;
struct FileDat;
struct FileDialogRequest;

// Whether an export would write over the open catalogue's file or its backup; says so to the user
// then. Every window's export asks it before writing.
bool refusedAsCatalogueFile(const Workspace &workspace, Prompts &prompts, const QString &target);

// Asks where to save records as a UTF-8 CSV file (beside the open catalogue, unless the request
// says where) and writes those that rows gives, in their order, once the answer came: the
// records may have changed while the dialog was open. Errors go to the user.
void saveRecordsAsCsv(const Workspace &workspace, Prompts &prompts, FileDialogRequest request,
                      const std::function<std::vector<FileDat *>()> &rows);
