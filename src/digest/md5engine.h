#pragma once

#include <QtGlobal>

#include <array>
#include <cstddef>

// MD5 as RFC 1321 defines it.
struct Md5Context
{
    std::array<quint32, 4> state;
    std::array<quint32, 2> count; // message length in bits, low word first
    std::array<unsigned char, 64> buffer; // the bytes of an incomplete block
};

// The largest piece md5Update takes in one call.
constexpr size_t Md5MaxPiece = 16384;

void md5Init(Md5Context &context);
// Feeds at most Md5MaxPiece bytes.
void md5Update(Md5Context &context, const unsigned char *bytes, size_t length);
// Feeds any number of bytes, as consecutive pieces that md5Update takes.
void md5UpdateBuffer(Md5Context &context, const unsigned char *bytes, size_t length);
// Pads, gives the 16 digest bytes and overwrites the whole context with zeros.
std::array<unsigned char, 16> md5Final(Md5Context &context);
