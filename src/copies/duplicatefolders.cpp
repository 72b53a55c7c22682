#include "copies/duplicatefolders.h"

#include "catalogue/catalogue.h"
#include "catalogue/folder.h"

#include <QHash>

#include <algorithm>
#include <tuple>
#include <unordered_map>

namespace {

// A content held in more folders than this (counting every folder above a record too) pairs no
// folders: pairing its folders would cost the square of their number, for every such content.
// These are small files repeated all over (icons, desktop.ini, licence texts, empty files when
// they are kept). Each folder keeps a list of the common contents it holds instead, and a pair
// found by any other content adds what they share of those, so shares and containments stay
// exact. Only folders that nothing but such common files link are not paired, which also keeps a
// catalogue of many small look-alike folders from listing every pair of them.
constexpr size_t MaxFoldersPerContent = 128;
constexpr qint64 ProgressStride = 4096;

// A 64-bit mix with every input bit reaching every output bit (splitmix64's finaliser).
quint64 mixed(quint64 value)
{
    value += 0x9e3779b97f4a7c15ULL;
    value = (value ^ (value >> 30)) * 0xbf58476d1ce4e5b9ULL;
    value = (value ^ (value >> 27)) * 0x94d049bb133111ebULL;
    return value ^ (value >> 31);
}

int hexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// The folders in the tree's pre-order: a folder's subtree is the range [enter, leave).
struct Forest
{
    std::vector<qint32> order;
    std::vector<qint32> enter;
    std::vector<qint32> leave;

    bool inside(qint32 folder, qint32 ancestor) const
    {
        return enter[size_t(ancestor)] <= enter[size_t(folder)] && enter[size_t(folder)] < leave[size_t(ancestor)];
    }
    bool related(qint32 a, qint32 b) const { return inside(a, b) || inside(b, a); }
};

Forest forestOf(const std::vector<qint32> &parents)
{
    const size_t count = parents.size();
    // The children of each folder, in index order, as one array (counting sort by parent).
    std::vector<qint32> firstChild(count + 1, 0);
    std::vector<qint32> roots;
    for (size_t f = 0; f < count; ++f) {
        if (parents[f] < 0)
            roots.push_back(qint32(f));
        else
            ++firstChild[size_t(parents[f]) + 1];
    }
    for (size_t f = 0; f < count; ++f)
        firstChild[f + 1] += firstChild[f];
    std::vector<qint32> children(size_t(firstChild.back()));
    std::vector<qint32> filled(firstChild.begin(), firstChild.end() - 1);
    for (size_t f = 0; f < count; ++f) {
        if (parents[f] >= 0)
            children[size_t(filled[size_t(parents[f])]++)] = qint32(f);
    }

    Forest forest;
    forest.order.reserve(count);
    forest.enter.assign(count, 0);
    std::vector<qint32> stack(roots.rbegin(), roots.rend());
    while (!stack.empty()) {
        const qint32 folder = stack.back();
        stack.pop_back();
        forest.enter[size_t(folder)] = qint32(forest.order.size());
        forest.order.push_back(folder);
        for (qint32 c = firstChild[size_t(folder) + 1] - 1; c >= firstChild[size_t(folder)]; --c)
            stack.push_back(children[size_t(c)]);
    }
    std::vector<qint32> subtree(count, 1);
    for (auto it = forest.order.rbegin(); it != forest.order.rend(); ++it) {
        if (const qint32 parent = parents[size_t(*it)]; parent >= 0)
            subtree[size_t(parent)] += subtree[size_t(*it)];
    }
    forest.leave.resize(count);
    for (size_t f = 0; f < count; ++f)
        forest.leave[f] = forest.enter[f] + subtree[f];
    return forest;
}

// What each folder holds, itself and below: files, bytes, and a signature of the multiset of
// contents (a sum of one mixed value per file, so that order and folder shape play no part).
struct FolderContents
{
    std::vector<qint64> files;
    std::vector<qint64> bytes;
    std::vector<quint64> signatureA;
    std::vector<quint64> signatureB;
};

constexpr quint64 SaltA = 0x5bd1e9955bd1e995ULL;
constexpr quint64 SaltB = 0xc2b2ae3d27d4eb4fULL;

bool sameContent(const ContentRecord &a, const ContentRecord &b)
{
    return a.digestHigh == b.digestHigh && a.digestLow == b.digestLow && a.size == b.size;
}

class Search
{
public:
    Search(const ContentTree &tree, const DuplicateFolderOptions &options, const ProgressReport &progress)
        : m_tree(tree), m_options(options), m_progress(progress), m_forest(forestOf(tree.parents))
    {
    }

    DuplicateFolders run()
    {
        groupContents();
        m_progress.setTotal(2 * qint64(m_byContent.size())); // two passes over the contents
        sumContents();
        classify();
        std::vector<FolderMatch> candidates = identicalPairs();
        findRarestContents();
        findContainmentCandidates();
        countSharedContent();
        addPartialMatches(candidates);
        return DuplicateFolders{collapsed(std::move(candidates)), m_pairVisits};
    }

private:
    bool counts(const ContentRecord &record) const { return !(m_options.ignoreEmpty && record.size == 0); }
    bool searched(qint32 folder) const { return m_contents.files[size_t(folder)] > 0 || !m_options.ignoreEmpty; }

    // The records with a digest, grouped by content; each group gets a number.
    void groupContents()
    {
        // Sorted with their keys beside them: a sort that reached into the records for every
        // comparison would wait on memory most of its time.
        struct Keyed
        {
            quint64 high;
            quint64 low;
            qint64 size;
            qint32 record;
        };
        std::vector<Keyed> keyed;
        for (size_t r = 0; r < m_tree.records.size(); ++r) {
            const ContentRecord &record = m_tree.records[r];
            if (record.hasDigest && counts(record))
                keyed.push_back(Keyed{record.digestHigh, record.digestLow, record.size, qint32(r)});
        }
        std::sort(keyed.begin(), keyed.end(), [](const Keyed &x, const Keyed &y) {
            return std::tie(x.high, x.low, x.size, x.record) < std::tie(y.high, y.low, y.size, y.record);
        });
        m_byContent.reserve(keyed.size());
        for (const Keyed &entry : keyed)
            m_byContent.push_back(entry.record);
    }

    template <typename Visit>
    void forEachContent(Visit visit) const
    {
        size_t begin = 0;
        qint32 content = 0;
        while (begin < m_byContent.size()) {
            size_t end = begin + 1;
            const ContentRecord &first = m_tree.records[size_t(m_byContent[begin])];
            while (end < m_byContent.size() && sameContent(first, m_tree.records[size_t(m_byContent[end])]))
                ++end;
            visit(content++, begin, end);
            begin = end;
        }
    }

    void sumContents()
    {
        const size_t folders = m_tree.parents.size();
        m_contents.files.assign(folders, 0);
        m_contents.bytes.assign(folders, 0);
        m_contents.signatureA.assign(folders, 0);
        m_contents.signatureB.assign(folders, 0);
        const auto add = [&](const ContentRecord &record, quint64 identity) {
            const size_t folder = size_t(record.folder);
            ++m_contents.files[folder];
            m_contents.bytes[folder] += std::max<qint64>(record.size, 0);
            m_contents.signatureA[folder] += mixed(identity ^ SaltA);
            m_contents.signatureB[folder] += mixed(identity ^ SaltB);
        };
        forEachContent([&](qint32 content, size_t begin, size_t end) {
            for (size_t i = begin; i < end; ++i)
                add(m_tree.records[size_t(m_byContent[i])], quint64(content) << 1);
        });
        // A record without a digest is its own content: odd identities, which no content has.
        for (size_t r = 0; r < m_tree.records.size(); ++r) {
            const ContentRecord &record = m_tree.records[r];
            if (!record.hasDigest && counts(record))
                add(record, (quint64(r) << 1) | 1);
        }
        for (auto it = m_forest.order.rbegin(); it != m_forest.order.rend(); ++it) {
            const qint32 parent = m_tree.parents[size_t(*it)];
            if (parent < 0)
                continue;
            m_contents.files[size_t(parent)] += m_contents.files[size_t(*it)];
            m_contents.bytes[size_t(parent)] += m_contents.bytes[size_t(*it)];
            m_contents.signatureA[size_t(parent)] += m_contents.signatureA[size_t(*it)];
            m_contents.signatureB[size_t(parent)] += m_contents.signatureB[size_t(*it)];
        }
    }

    auto contentKey(qint32 folder) const
    {
        const size_t f = size_t(folder);
        return std::tuple(m_contents.signatureA[f], m_contents.signatureB[f], m_contents.files[f], m_contents.bytes[f]);
    }

    // Folders of equal content form a class, led by its first folder in the tree's order. Equal
    // signatures, files and bytes are taken for equal content: two sums of 64-bit mixes agree by
    // chance with odds of about 2^-128 for a pair of folders.
    void classify()
    {
        for (qint32 folder : m_forest.order) {
            if (searched(folder))
                m_byClass.push_back(folder);
        }
        std::stable_sort(m_byClass.begin(), m_byClass.end(),
                         [&](qint32 a, qint32 b) { return contentKey(a) < contentKey(b); });
        m_leader.assign(m_tree.parents.size(), -1);
        for (size_t i = 0; i < m_byClass.size(); ++i) {
            const qint32 folder = m_byClass[i];
            const bool opens = i == 0 || contentKey(m_byClass[i - 1]) != contentKey(folder);
            m_leader[size_t(folder)] = opens ? folder : m_leader[size_t(m_byClass[i - 1])];
        }
    }

    FolderMatch matchOf(FolderMatch::Kind kind, qint32 first, qint32 second, qint64 sharedFiles, qint64 sharedBytes) const
    {
        FolderMatch match;
        match.kind = kind;
        match.first = first;
        match.second = second;
        match.firstFiles = m_contents.files[size_t(first)];
        match.firstBytes = m_contents.bytes[size_t(first)];
        match.secondFiles = m_contents.files[size_t(second)];
        match.secondBytes = m_contents.bytes[size_t(second)];
        match.sharedFiles = sharedFiles;
        match.sharedBytes = sharedBytes;
        return match;
    }

    // Each class of two or more: its leader paired with every other member. A member inside
    // another member only holds what that one holds through it (the folders between hold nothing
    // else), so it is no copy.
    std::vector<FolderMatch> identicalPairs() const
    {
        std::vector<FolderMatch> pairs;
        size_t begin = 0;
        while (begin < m_byClass.size()) {
            size_t end = begin + 1;
            while (end < m_byClass.size() && m_leader[size_t(m_byClass[end])] == m_leader[size_t(m_byClass[begin])])
                ++end;
            std::vector<qint32> outermost; // members in the tree's order, none inside another
            for (size_t i = begin; i < end; ++i) {
                const qint32 member = m_byClass[i];
                if (outermost.empty() || !m_forest.inside(member, outermost.back()))
                    outermost.push_back(member);
            }
            for (size_t i = 1; i < outermost.size(); ++i) {
                pairs.push_back(matchOf(FolderMatch::Kind::Identical, outermost[0], outermost[i],
                                        m_contents.files[size_t(outermost[0])], m_contents.bytes[size_t(outermost[0])]));
            }
            begin = end;
        }
        return pairs;
    }

    struct Shared
    {
        qint64 files = 0;
        qint64 bytes = 0;
    };
    struct Common
    {
        qint32 content;
        qint32 copies;
        qint64 size;
    };
    static quint64 pairKey(qint32 a, qint32 b)
    {
        return (quint64(quint32(std::min(a, b))) << 32) | quint32(std::max(a, b));
    }

    // The class leaders holding the content of the records [begin, end) of m_byContent, each
    // counted in held as often as it holds it.
    void collectHolders(size_t begin, size_t end, std::vector<qint32> &held, std::vector<qint32> &holders)
    {
        for (size_t i = begin; i < end; ++i) {
            const ContentRecord &record = m_tree.records[size_t(m_byContent[i])];
            for (qint32 f = record.folder; f >= 0; f = m_tree.parents[size_t(f)]) {
                if (m_leader[size_t(f)] != f)
                    continue;
                if (held[size_t(f)]++ == 0)
                    holders.push_back(f);
            }
        }
    }

    // Tells the progress that records were gone through.
    void passOver(size_t records)
    {
        const qint64 before = m_done;
        m_done += qint64(records);
        if (before == 0 || before / ProgressStride != m_done / ProgressStride)
            m_progress.advance(m_done);
    }

    // Visits the contents that wanted tells of, with their holders.
    template <typename Wanted, typename Visit>
    void forEachContentHeld(Wanted wanted, Visit visit)
    {
        std::vector<qint32> held(m_tree.parents.size(), 0); // by leader: copies of the content
        std::vector<qint32> holders;
        forEachContent([&](qint32 content, size_t begin, size_t end) {
            passOver(end - begin);
            if (!wanted(content))
                return;
            collectHolders(begin, end, held, holders);
            visit(content, m_tree.records[size_t(m_byContent[begin])], holders, held);
            for (qint32 f : holders)
                held[size_t(f)] = 0;
            holders.clear();
        });
    }

    // Of each folder: its content held by the fewest records in all (the first such content),
    // none for a folder that holds a file without a digest, which no folder can contain.
    void findRarestContents()
    {
        std::vector<qint64> copies;
        m_rarest.assign(m_tree.parents.size(), -1);
        const auto rarer = [&](qint32 content, qint32 than) {
            return than < 0 || std::pair(copies[size_t(content)], content) < std::pair(copies[size_t(than)], than);
        };
        forEachContent([&](qint32 content, size_t begin, size_t end) {
            copies.push_back(qint64(end - begin));
            for (size_t i = begin; i < end; ++i) {
                qint32 &rarest = m_rarest[size_t(m_tree.records[size_t(m_byContent[i])].folder)];
                if (rarer(content, rarest))
                    rarest = content;
            }
        });
        std::vector<bool> unknown(m_tree.parents.size(), false);
        for (const ContentRecord &record : m_tree.records)
            unknown[size_t(record.folder)] = unknown[size_t(record.folder)] || (!record.hasDigest && counts(record));
        for (auto it = m_forest.order.rbegin(); it != m_forest.order.rend(); ++it) {
            const qint32 parent = m_tree.parents[size_t(*it)];
            if (parent < 0)
                continue;
            if (unknown[size_t(*it)])
                unknown[size_t(parent)] = true;
            if (m_rarest[size_t(*it)] >= 0 && rarer(m_rarest[size_t(*it)], m_rarest[size_t(parent)]))
                m_rarest[size_t(parent)] = m_rarest[size_t(*it)];
        }
        for (size_t f = 0; f < unknown.size(); ++f) {
            if (unknown[f])
                m_rarest[f] = -1;
        }
    }

    // The folders that may contain each leader: those that hold its rarest content, as every
    // folder containing it must, and at least as many files. Few, for that content is rare.
    void findContainmentCandidates()
    {
        std::vector<std::pair<qint32, qint32>> rarestOfLeaders; // (content, leader)
        for (qint32 folder : m_byClass) {
            if (m_leader[size_t(folder)] == folder && m_rarest[size_t(folder)] >= 0)
                rarestOfLeaders.emplace_back(m_rarest[size_t(folder)], folder);
        }
        std::sort(rarestOfLeaders.begin(), rarestOfLeaders.end());
        m_candidates.resize(m_tree.parents.size());
        size_t next = 0;
        const auto isRarestOfSome = [&](qint32 content) {
            return next < rarestOfLeaders.size() && rarestOfLeaders[next].first == content;
        };
        forEachContentHeld(isRarestOfSome, [&](qint32 content, const ContentRecord &, const std::vector<qint32> &holders,
                                               const std::vector<qint32> &) {
            for (; next < rarestOfLeaders.size() && rarestOfLeaders[next].first == content; ++next) {
                const qint32 leader = rarestOfLeaders[next].second;
                if (holders.size() > MaxFoldersPerContent)
                    continue; // pairs by common content are not counted
                for (qint32 holder : holders) {
                    if (!m_forest.related(leader, holder)
                        && m_contents.files[size_t(holder)] >= m_contents.files[size_t(leader)])
                        m_candidates[size_t(leader)].push_back(holder);
                }
            }
        });
    }

    // For every pair of class leaders that may be reported: how many files and bytes they share,
    // from one list per content of the leaders holding it and how often.
    void countSharedContent()
    {
        m_common.resize(m_tree.parents.size());
        const auto every = [](qint32) { return true; };
        forEachContentHeld(every, [&](qint32 content, const ContentRecord &first, const std::vector<qint32> &holders,
                                      const std::vector<qint32> &held) {
            const qint64 size = std::max<qint64>(first.size, 0);
            if (holders.size() > MaxFoldersPerContent) {
                for (qint32 f : holders)
                    m_common[size_t(f)].push_back(Common{content, held[size_t(f)], size});
            } else {
                pairHolders(holders, held, size);
            }
        });
    }

    // Whether shared bytes are at least the least share of the larger folder's bytes.
    bool reachesShare(qint64 shared, qint64 larger) const
    {
        return larger > 0 && double(shared) * 100 >= double(m_options.minSharePercent) * double(larger);
    }
    // Whether two folders are near enough in size for that: they share the smaller one at most.
    bool mayOverlap(qint32 a, qint32 b) const
    {
        const qint64 smaller = std::min(m_contents.bytes[size_t(a)], m_contents.bytes[size_t(b)]);
        return reachesShare(smaller, std::max(m_contents.bytes[size_t(a)], m_contents.bytes[size_t(b)]));
    }
    bool mayContain(qint32 folder, qint32 container) const
    {
        const std::vector<qint32> &candidates = m_candidates[size_t(folder)];
        return std::find(candidates.begin(), candidates.end(), container) != candidates.end();
    }

    // What two folders share of the contents too common to pair folders by; both lists are in
    // the order of the contents.
    Shared sharedCommon(qint32 a, qint32 b) const
    {
        Shared shared;
        const std::vector<Common> &x = m_common[size_t(a)];
        const std::vector<Common> &y = m_common[size_t(b)];
        for (size_t i = 0, j = 0; i < x.size() && j < y.size();) {
            if (x[i].content < y[j].content) {
                ++i;
            } else if (y[j].content < x[i].content) {
                ++j;
            } else {
                const qint64 copies = std::min(x[i].copies, y[j].copies);
                shared.files += copies;
                shared.bytes += copies * x[i].size;
                ++i;
                ++j;
            }
        }
        return shared;
    }

    void pairHolders(const std::vector<qint32> &holders, const std::vector<qint32> &held, qint64 size)
    {
        for (size_t i = 0; i < holders.size(); ++i) {
            for (size_t j = i + 1; j < holders.size(); ++j) {
                const qint32 a = holders[i];
                const qint32 b = holders[j];
                if (m_forest.related(a, b) || !(mayOverlap(a, b) || mayContain(a, b) || mayContain(b, a)))
                    continue;
                ++m_pairVisits;
                const qint64 copies = std::min(held[size_t(a)], held[size_t(b)]);
                Shared &shared = m_shared[pairKey(a, b)];
                shared.files += copies;
                shared.bytes += copies * size;
            }
        }
    }

    // A pair that shares all of the smaller one's files is a containment, else an overlap when
    // it shares enough of the larger one's bytes.
    void addPartialMatches(std::vector<FolderMatch> &matches) const
    {
        for (const auto &[key, counted] : m_shared) {
            qint32 a = qint32(key >> 32);
            qint32 b = qint32(key & 0xffffffffU);
            const Shared common = sharedCommon(a, b);
            const Shared shared{counted.files + common.files, counted.bytes + common.bytes};
            if (m_forest.enter[size_t(b)] < m_forest.enter[size_t(a)])
                std::swap(a, b);
            const qint64 filesA = m_contents.files[size_t(a)];
            const qint64 filesB = m_contents.files[size_t(b)];
            if (shared.files == filesA || shared.files == filesB) {
                const bool aInB = shared.files == filesA;
                matches.push_back(matchOf(FolderMatch::Kind::Contained, aInB ? a : b, aInB ? b : a, shared.files, shared.bytes));
                continue;
            }
            const qint64 larger = std::max(m_contents.bytes[size_t(a)], m_contents.bytes[size_t(b)]);
            if (reachesShare(shared.bytes, larger))
                matches.push_back(matchOf(FolderMatch::Kind::Overlapping, a, b, shared.files, shared.bytes));
        }
    }

    // A pair already kept that covers others: what lies inside its two folders, and what it
    // implies by itself.
    struct Partner
    {
        qint32 folder;
        bool holdsAll; // the partner holds all of the folder's content
    };
    using Partners = std::vector<std::vector<Partner>>;

    // Largest first; of pairs inside an identical or contained pair already kept, none.
    std::vector<FolderMatch> collapsed(std::vector<FolderMatch> candidates) const
    {
        // A pair inside another shares no more than it, and comes later in the tree's order when
        // it shares as much: sorted so, the outer pair is met first. Of the folders that contain
        // one folder, the smallest comes first: those above it are implied.
        const auto order = [&](const FolderMatch &m) {
            return std::tuple(-m.sharedBytes, int(m.kind), -m.sharedFiles, m.secondBytes + m.firstBytes,
                              m_forest.enter[size_t(m.first)] + qint64(m_forest.enter[size_t(m.second)]),
                              m_forest.enter[size_t(m.first)]);
        };
        std::sort(candidates.begin(), candidates.end(),
                  [&](const FolderMatch &x, const FolderMatch &y) { return order(x) < order(y); });
        std::vector<FolderMatch> kept;
        Partners partners(m_tree.parents.size());
        for (const FolderMatch &match : candidates) {
            if (isCovered(match, partners))
                continue;
            kept.push_back(match);
            if (match.kind == FolderMatch::Kind::Overlapping)
                continue; // what lies inside a partial overlap is news
            const bool identical = match.kind == FolderMatch::Kind::Identical;
            partners[size_t(match.first)].push_back(Partner{match.second, true});
            partners[size_t(match.second)].push_back(Partner{match.first, identical});
        }
        return kept;
    }

    // Whether a kept pair holds both folders of the match, one in each of its folders, or, for a
    // containment, implies it: the first lies in a folder whose content its partner holds all of,
    // and that partner lies in the second.
    bool isCovered(const FolderMatch &match, const Partners &partners) const
    {
        const bool contained = match.kind == FolderMatch::Kind::Contained;
        for (qint32 f = match.first; f >= 0; f = m_tree.parents[size_t(f)]) {
            for (const Partner &partner : partners[size_t(f)]) {
                if (m_forest.inside(match.second, partner.folder))
                    return true;
                if (contained && partner.holdsAll && m_forest.inside(partner.folder, match.second))
                    return true;
            }
        }
        return false;
    }

    const ContentTree &m_tree;
    const DuplicateFolderOptions m_options;
    const ProgressReport &m_progress;
    const Forest m_forest;
    std::vector<qint32> m_byContent; // records with a digest, by content
    FolderContents m_contents;
    std::vector<qint32> m_byClass; // searched folders, by content, in the tree's order within one
    std::vector<qint32> m_leader;  // by folder: the first folder of its class; -1 when not searched
    std::unordered_map<quint64, Shared> m_shared; // by pair of leaders
    std::vector<std::vector<Common>> m_common;   // by leader
    std::vector<qint32> m_rarest;                // by folder: a content, -1 for none
    std::vector<std::vector<qint32>> m_candidates; // by leader: folders that may contain it
    qint64 m_done = 0;                           // records passed over, in both passes
    qint64 m_pairVisits = 0;
};

} // namespace

int FolderMatch::sharePercent() const
{
    const qint64 larger = std::max(firstBytes, secondBytes);
    if (larger <= 0)
        return 100;
    return int(double(sharedBytes) * 100 / double(larger));
}

ContentRecord contentOf(const FileDat &record, qint32 folder)
{
    ContentRecord content;
    content.size = record.size;
    content.folder = folder;
    const QStringView md5 = record.md5.view();
    if (md5.size() != 32)
        return content;
    for (int i = 0; i < 32; ++i) {
        const int value = hexValue(md5[i].unicode());
        if (value < 0)
            return content;
        quint64 &half = i < 16 ? content.digestHigh : content.digestLow;
        half = (half << 4) | quint64(value);
    }
    content.hasDigest = true;
    return content;
}

ContentTree catalogueContentTree(const Catalogue &catalogue, std::vector<Folder *> &folders)
{
    ContentTree tree;
    folders.clear();
    QHash<const Folder *, qint32> indexOf;
    catalogue.forEachFolder([&](Folder *folder) {
        const qint32 index = qint32(folders.size());
        indexOf.insert(folder, index);
        folders.push_back(folder);
        tree.parents.push_back(folder->parent() ? indexOf.value(folder->parent()) : -1);
        for (const auto &record : folder->records())
            tree.records.push_back(contentOf(*record, index));
    });
    return tree;
}

namespace {

QChar separatorOf(const QString &path)
{
    return !path.contains(u'/') && path.contains(u'\\') ? u'\\' : u'/';
}

// The folder above a disk folder (given with its separator at the end); empty at a root.
QString parentPath(const QString &path)
{
    const qsizetype last = path.lastIndexOf(separatorOf(path), path.size() - 2);
    return last < 0 || path.size() < 2 ? QString() : path.left(last + 1);
}

struct RealPathKey
{
    Disk::Number disk;
    QString path;
    friend bool operator==(const RealPathKey &a, const RealPathKey &b) { return a.disk == b.disk && a.path == b.path; }
};
size_t qHash(const RealPathKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.disk, key.path);
}

class RealPathFolders
{
public:
    RealPathFolders(ContentTree &tree, std::vector<RealPathFolder> &folders) : m_tree(tree), m_folders(folders) {}

    qint32 indexOf(Disk::Number disk, const QString &path)
    {
        const auto found = m_index.constFind(RealPathKey{disk, path});
        if (found != m_index.cend())
            return *found;
        const QString parent = parentPath(path);
        const qint32 parentIndex = parent.isEmpty() ? -1 : indexOf(disk, parent);
        const qint32 index = qint32(m_folders.size());
        m_folders.push_back(RealPathFolder{path, disk});
        m_tree.parents.push_back(parentIndex);
        m_index.insert(RealPathKey{disk, path}, index);
        return index;
    }

private:
    ContentTree &m_tree;
    std::vector<RealPathFolder> &m_folders;
    QHash<RealPathKey, qint32> m_index;
};

} // namespace

ContentTree realPathContentTree(const Catalogue &catalogue, std::vector<RealPathFolder> &folders)
{
    ContentTree tree;
    folders.clear();
    RealPathFolders paths(tree, folders);
    qint32 last = -1; // the records of one catalogue folder mostly share their real path
    catalogue.forEachFolder([&](const Folder *folder) {
        for (const auto &record : folder->records()) {
            if (record->realPath.isEmpty())
                continue;
            QString path = record->realPath;
            if (!path.endsWith(u'/') && !path.endsWith(u'\\'))
                path += separatorOf(path);
            if (last < 0 || folders[size_t(last)].disk != record->disk || folders[size_t(last)].path != path)
                last = paths.indexOf(record->disk, path);
            tree.records.push_back(contentOf(*record, last));
        }
    });
    return tree;
}

DuplicateFolders findDuplicateFolders(const ContentTree &tree, const DuplicateFolderOptions &options,
                                      const ProgressReport &progress)
{
    return Search(tree, options, progress).run();
}
