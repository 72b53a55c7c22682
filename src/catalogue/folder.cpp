#include "catalogue/folder.h"

Folder::Folder(const QString &name, Folder *parent) : m_name(name), m_parent(parent) {}

// Subtrees are dismantled with a work list rather than by recursion: a catalogue file may nest
// folders deeper than the stack could follow.
Folder::~Folder()
{
    Children pending = std::move(m_children);
    while (!pending.empty()) {
        std::unique_ptr<Folder> folder = std::move(pending.back());
        pending.pop_back();
        for (auto &child : folder->m_children)
            pending.push_back(std::move(child));
        folder->m_children.clear();
    }
}
