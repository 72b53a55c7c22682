/*
 * Computes MD5 incrementally: md5Init sets the state, md5Update and md5UpdateBuffer feed bytes,
 * and md5Final pads and yields the 16 digest bytes. Bytes that do not fill a 64-byte block wait in
 * the context's buffer, while whole blocks are compressed straight from the caller's memory by
 * compressBlocks, which runs the four rounds through the step functions. The bit count in the
 * context drives the padding and also tells md5Update how many bytes are buffered. So a context
 * must be initialised before any update, and md5Final leaves it zeroed.
 */
#include "digest/md5engine.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include <string.h> // explicit_bzero

// Both the memcpy that loads a block's words and storeLittleEndian copy in host order, so on a
// big-endian host the build fails here instead of giving wrong digests.
static_assert(std::endian::native == std::endian::little,
              "MD5 words are little-endian; the block loader reads them in host order");

namespace {

// One step of each round. The new value depends on b, the value the previous step just made;
// every term that does not depend on b is written so it can be computed while b is still being
// made, which keeps the chain from step to step as short as possible.
[[gnu::always_inline]] inline quint32 stepF(quint32 a, quint32 b, quint32 c, quint32 d,
                                            quint32 wordPlusConstant, int shift)
{
    // d ^ (b & (c ^ d)) takes c's bit where b has a 1 and d's bit where b has a 0, and c ^ d is
    // ready before b is.
    return b + std::rotl(a + wordPlusConstant + (d ^ (b & (c ^ d))), shift);
}

// (b & d) | (c & ~d) as a sum, since the two halves never share a bit: c & ~d joins the sum
// before b is known.
[[gnu::always_inline]] inline quint32 stepG(quint32 a, quint32 b, quint32 c, quint32 d,
                                            quint32 wordPlusConstant, int shift)
{
    return b + std::rotl((a + wordPlusConstant + (c & ~d)) + (b & d), shift);
}

// b ^ (c ^ d), grouped so that c ^ d is computed before b is known.
[[gnu::always_inline]] inline quint32 stepH(quint32 a, quint32 b, quint32 c, quint32 d,
                                            quint32 wordPlusConstant, int shift)
{
    return b + std::rotl(a + wordPlusConstant + (b ^ (c ^ d)), shift);
}

// ~d is ready before b; only the or with b and the xor wait for it.
[[gnu::always_inline]] inline quint32 stepI(quint32 a, quint32 b, quint32 c, quint32 d,
                                            quint32 wordPlusConstant, int shift)
{
    return b + std::rotl(a + wordPlusConstant + (c ^ (b | ~d)), shift);
}

// Compresses whole 64-byte blocks straight from the caller's memory.
void compressBlocks(std::array<quint32, 4> &state, const unsigned char *blocks, size_t count)
{
    // The state lives in locals across all blocks and is written back once at the end; a count of
    // zero leaves it unchanged.
    quint32 a = state[0];
    quint32 b = state[1];
    quint32 c = state[2];
    quint32 d = state[3];
    for (; count > 0; --count, blocks += 64) {
        quint32 x[16];
        // memcpy reads the 16 words in host order and makes no demand on the alignment of blocks.
        std::memcpy(x, blocks, sizeof x);
        // The state before this block, added back after the 64 steps.
        const quint32 aa = a;
        const quint32 bb = b;
        const quint32 cc = c;
        const quint32 dd = d;

        // Each step writes the variable passed first, and the next step gets that fresh value as
        // its b, so the roles of a, d, c and b turn by one each step.
        a = stepF(a, b, c, d, x[0] + 0xd76aa478u, 7);
        d = stepF(d, a, b, c, x[1] + 0xe8c7b756u, 12);
        c = stepF(c, d, a, b, x[2] + 0x242070dbu, 17);
        b = stepF(b, c, d, a, x[3] + 0xc1bdceeeu, 22);
        a = stepF(a, b, c, d, x[4] + 0xf57c0fafu, 7);
        d = stepF(d, a, b, c, x[5] + 0x4787c62au, 12);
        c = stepF(c, d, a, b, x[6] + 0xa8304613u, 17);
        b = stepF(b, c, d, a, x[7] + 0xfd469501u, 22);
        a = stepF(a, b, c, d, x[8] + 0x698098d8u, 7);
        d = stepF(d, a, b, c, x[9] + 0x8b44f7afu, 12);
        c = stepF(c, d, a, b, x[10] + 0xffff5bb1u, 17);
        b = stepF(b, c, d, a, x[11] + 0x895cd7beu, 22);
        a = stepF(a, b, c, d, x[12] + 0x6b901122u, 7);
        d = stepF(d, a, b, c, x[13] + 0xfd987193u, 12);
        c = stepF(c, d, a, b, x[14] + 0xa679438eu, 17);
        b = stepF(b, c, d, a, x[15] + 0x49b40821u, 22);

        // Each word index, constant and shift here must stay paired exactly as written, since any
        // change alters every digest.
        a = stepG(a, b, c, d, x[1] + 0xf61e2562u, 5);
        d = stepG(d, a, b, c, x[6] + 0xc040b340u, 9);
        c = stepG(c, d, a, b, x[11] + 0x265e5a51u, 14);
        b = stepG(b, c, d, a, x[0] + 0xe9b6c7aau, 20);
        a = stepG(a, b, c, d, x[5] + 0xd62f105du, 5);
        d = stepG(d, a, b, c, x[10] + 0x02441453u, 9);
        c = stepG(c, d, a, b, x[15] + 0xd8a1e681u, 14);
        b = stepG(b, c, d, a, x[4] + 0xe7d3fbc8u, 20);
        a = stepG(a, b, c, d, x[9] + 0x21e1cde6u, 5);
        d = stepG(d, a, b, c, x[14] + 0xc33707d6u, 9);
        c = stepG(c, d, a, b, x[3] + 0xf4d50d87u, 14);
        b = stepG(b, c, d, a, x[8] + 0x455a14edu, 20);
        a = stepG(a, b, c, d, x[13] + 0xa9e3e905u, 5);
        d = stepG(d, a, b, c, x[2] + 0xfcefa3f8u, 9);
        c = stepG(c, d, a, b, x[7] + 0x676f02d9u, 14);
        b = stepG(b, c, d, a, x[12] + 0x8d2a4c8au, 20);

        a = stepH(a, b, c, d, x[5] + 0xfffa3942u, 4);
        d = stepH(d, a, b, c, x[8] + 0x8771f681u, 11);
        c = stepH(c, d, a, b, x[11] + 0x6d9d6122u, 16);
        b = stepH(b, c, d, a, x[14] + 0xfde5380cu, 23);
        a = stepH(a, b, c, d, x[1] + 0xa4beea44u, 4);
        d = stepH(d, a, b, c, x[4] + 0x4bdecfa9u, 11);
        c = stepH(c, d, a, b, x[7] + 0xf6bb4b60u, 16);
        b = stepH(b, c, d, a, x[10] + 0xbebfbc70u, 23);
        a = stepH(a, b, c, d, x[13] + 0x289b7ec6u, 4);
        d = stepH(d, a, b, c, x[0] + 0xeaa127fau, 11);
        c = stepH(c, d, a, b, x[3] + 0xd4ef3085u, 16);
        b = stepH(b, c, d, a, x[6] + 0x04881d05u, 23);
        a = stepH(a, b, c, d, x[9] + 0xd9d4d039u, 4);
        d = stepH(d, a, b, c, x[12] + 0xe6db99e5u, 11);
        c = stepH(c, d, a, b, x[15] + 0x1fa27cf8u, 16);
        b = stepH(b, c, d, a, x[2] + 0xc4ac5665u, 23);

        a = stepI(a, b, c, d, x[0] + 0xf4292244u, 6);
        d = stepI(d, a, b, c, x[7] + 0x432aff97u, 10);
        c = stepI(c, d, a, b, x[14] + 0xab9423a7u, 15);
        b = stepI(b, c, d, a, x[5] + 0xfc93a039u, 21);
        a = stepI(a, b, c, d, x[12] + 0x655b59c3u, 6);
        d = stepI(d, a, b, c, x[3] + 0x8f0ccc92u, 10);
        c = stepI(c, d, a, b, x[10] + 0xffeff47du, 15);
        b = stepI(b, c, d, a, x[1] + 0x85845dd1u, 21);
        a = stepI(a, b, c, d, x[8] + 0x6fa87e4fu, 6);
        d = stepI(d, a, b, c, x[15] + 0xfe2ce6e0u, 10);
        c = stepI(c, d, a, b, x[6] + 0xa3014314u, 15);
        b = stepI(b, c, d, a, x[13] + 0x4e0811a1u, 21);
        a = stepI(a, b, c, d, x[4] + 0xf7537e82u, 6);
        d = stepI(d, a, b, c, x[11] + 0xbd3af235u, 10);
        c = stepI(c, d, a, b, x[2] + 0x2ad7d2bbu, 15);
        b = stepI(b, c, d, a, x[9] + 0xeb86d391u, 21);

        a += aa;
        b += bb;
        c += cc;
        d += dd;
    }
    state = {a, b, c, d};
}

void storeLittleEndian(unsigned char *target, quint32 word)
{
    std::memcpy(target, &word, sizeof word);
}

} // namespace

void md5Init(Md5Context &context)
{
    // Count zero means an empty message; the buffer needs no clearing, because its used length
    // comes from count.
    context.state = {0x67452301u, 0xefcdab89u, 0x98badcfeu, 0x10325476u};
    context.count = {0, 0};
}

void md5Update(Md5Context &context, const unsigned char *bytes, size_t length)
{
    Q_ASSERT(length <= Md5MaxPiece);
    // Bytes already waiting in buffer: the bit count divided by 8, modulo 64.
    const size_t buffered = (context.count[0] >> 3) & 0x3f;
    // length is at most Md5MaxPiece, so length << 3 fits in 32 bits; the low word's wraparound
    // carries into the high word below.
    const quint32 bits = quint32(length) << 3;
    context.count[0] += bits;
    if (context.count[0] < bits)
        ++context.count[1];
    context.count[1] += quint32(length >> 29);

    size_t used = 0;
    if (buffered > 0) {
        const size_t missing = 64 - buffered;
        if (length < missing) {
            std::memcpy(context.buffer.data() + buffered, bytes, length);
            return;
        }
        // With 60 bytes buffered and a length of 10, 4 bytes complete the block, which is
        // compressed; no whole block follows, and the other 6 bytes start the buffer again.
        std::memcpy(context.buffer.data() + buffered, bytes, missing);
        compressBlocks(context.state, context.buffer.data(), 1);
        used = missing;
    }
    const size_t wholeBlocks = (length - used) / 64;
    compressBlocks(context.state, bytes + used, wholeBlocks);
    used += wholeBlocks * 64;
    // The tail of fewer than 64 bytes waits for the next call or for md5Final.
    std::memcpy(context.buffer.data(), bytes + used, length - used);
}

void md5UpdateBuffer(Md5Context &context, const unsigned char *bytes, size_t length)
{
    while (length > 0) {
        // A 31744-byte read, for instance, goes in as 16384 bytes and then 15360.
        const size_t piece = std::min(length, Md5MaxPiece);
        md5Update(context, bytes, piece);
        bytes += piece;
        length -= piece;
    }
}

std::array<unsigned char, 16> md5Final(Md5Context &context)
{
    unsigned char lengthBytes[8];
    // The length is captured before padding, because the padding's own md5Update calls advance
    // count.
    storeLittleEndian(lengthBytes, context.count[0]);
    storeLittleEndian(lengthBytes + 4, context.count[1]);

    // 0x80, then zeros until 8 bytes are left in the block; a block with fewer than 9 free
    // bytes is padded into the next one.
    static constexpr unsigned char padding[64] = {0x80};
    const size_t buffered = (context.count[0] >> 3) & 0x3f;
    // Padding brings the buffered bytes to 56 modulo 64, so the 8 length bytes end a block: 10
    // buffered take 46 bytes of padding, 60 take 60, and 56 take 64, the whole padding array.
    const size_t paddingLength = buffered < 56 ? 56 - buffered : 120 - buffered;
    md5Update(context, padding, paddingLength);
    // Completes the last block, which md5Update compresses.
    md5Update(context, lengthBytes, sizeof lengthBytes);

    std::array<unsigned char, 16> digest;
    for (size_t i = 0; i < 4; ++i)
        storeLittleEndian(digest.data() + 4 * i, context.state[i]);
    // The context held the message's last bytes; explicit_bzero is never dropped as a dead store.
    explicit_bzero(&context, sizeof context);
    return digest;
}
