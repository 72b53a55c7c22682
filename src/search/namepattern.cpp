#define PCRE2_CODE_UNIT_WIDTH 16
#include "search/namepattern.h"

#include <pcre2.h>

#include <algorithm>
#include <new>

namespace {

constexpr uint32_t HeapLimitKiB = 64 * 1024;

// The stack the compiled matcher runs on, one for each thread that matches: a stack cannot be
// shared by two matches at once. It grows up to its largest size as patterns need it.
pcre2_jit_stack *threadJitStack(void *)
{
    constexpr size_t StartSize = 32 * 1024;
    constexpr size_t LargestSize = 1024 * 1024;
    thread_local const std::unique_ptr<pcre2_jit_stack, decltype(&pcre2_jit_stack_free)> stack(
        pcre2_jit_stack_create(StartSize, LargestSize, nullptr), &pcre2_jit_stack_free);
    return stack.get();
}

// Where a match leaves where it matched, one for each thread that matches, for every pattern:
// whether a name matches is all that is asked, so it has no room for groups.
pcre2_match_data *threadMatchData()
{
    thread_local const std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> data(
        pcre2_match_data_create(1, nullptr), &pcre2_match_data_free);
    if (!data)
        throw std::bad_alloc();
    return data.get();
}

// The text's code units; an empty text has none, and PCRE2 takes no null pointer for it.
PCRE2_SPTR unitsOf(QStringView text)
{
    static const char16_t none = 0;
    return reinterpret_cast<PCRE2_SPTR>(text.isEmpty() ? &none : text.utf16());
}

} // namespace

struct NamePattern::Compiled
{
    ~Compiled()
    {
        pcre2_match_context_free(context);
        pcre2_code_free(code);
    }

    pcre2_code *code = nullptr;
    pcre2_match_context *context = nullptr;
};

NamePattern::NamePattern(const QString &pattern)
{
    int error = 0;
    PCRE2_SIZE errorOffset = 0;
    pcre2_code *code = pcre2_compile(unitsOf(pattern), PCRE2_SIZE(pattern.size()),
                                     PCRE2_UTF | PCRE2_UCP | PCRE2_CASELESS | PCRE2_MATCH_INVALID_UTF, &error,
                                     &errorOffset, nullptr);
    if (!code) {
        PCRE2_UCHAR message[256];
        const int length = pcre2_get_error_message(error, message, std::size(message));
        throw Fault{QString::fromUtf16(reinterpret_cast<const char16_t *>(message), std::max(length, 0)),
                    qsizetype(errorOffset)};
    }
    auto compiled = std::make_shared<Compiled>();
    compiled->code = code;
    pcre2_jit_compile(code, PCRE2_JIT_COMPLETE); // without it, the slower interpreter matches
    compiled->context = pcre2_match_context_create(nullptr);
    if (!compiled->context)
        throw std::bad_alloc();
    // The interpreter counts its steps, the compiled matcher its calls and backtracks: either
    // gives up at the limit. A limit in the pattern ("(*LIMIT_MATCH=...)") can only lower it.
    pcre2_set_match_limit(compiled->context, NamePatternMatchLimit);
    // The interpreter keeps its backtracking on the heap: bounded too, far above what a name needs.
    pcre2_set_heap_limit(compiled->context, HeapLimitKiB);
    pcre2_jit_stack_assign(compiled->context, threadJitStack, nullptr);
    m_compiled = std::move(compiled);
}

NamePattern::Match NamePattern::match(QStringView name) const
{
    const int result = pcre2_match(m_compiled->code, unitsOf(name), PCRE2_SIZE(name.size()), 0, 0,
                                   threadMatchData(), m_compiled->context);
    if (result >= 0)
        return Match::Yes;
    if (result == PCRE2_ERROR_NOMATCH)
        return Match::No;
    return Match::GaveUp; // a limit of steps, depth, heap or stack: no answer
}
