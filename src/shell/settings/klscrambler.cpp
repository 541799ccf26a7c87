/*
 * Turns a text into printable symbols and back by XORing each byte with a mask computed from a
 * two-byte key and the byte's position. The key travels inside the result, its start byte in the
 * first two symbols and its step byte in the last two, so unscrambling needs no other input. Both
 * directions share the symbol table, the mask and this layout; a change to one of them makes texts
 * scrambled earlier unreadable.
 */
#include "shell/settings/klscrambler.h"

#include <chrono>
#include <optional>
#include <random>

namespace {

// Sixteen symbols, each standing for the 4-bit number of its position.
constexpr char kSymbols[] = "KLZ7QX4MRD9WVP2H";
constexpr int kPaddedLength = 64;

struct Key
{
    quint8 start = 0;
    quint8 step = 0;
    bool operator==(const Key&) const = default;
};

// The sum is cut to its low 8 bits. With start 10 and step 3, index 9 gives 10 + 9 * 7 + 1 * 91 =
// 164.
quint8 mask(const Key& key, int index)
{
    return quint8(key.start + index * (2 * key.step + 1) + (index >> 3) * 0x5b);
}

void appendByte(QByteArray& out, quint8 byte)
{
    out.append(kSymbols[byte >> 4]);
    out.append(kSymbols[byte & 0x0f]);
}

std::optional<quint8> readByte(const QByteArray& in, qsizetype at)
{
    // The search length of 16 leaves out the terminating zero of kSymbols, which would otherwise
    // pass as a symbol of value 16.
    const char* high = std::char_traits<char>::find(kSymbols, 16, in.at(at));
    const char* low = std::char_traits<char>::find(kSymbols, 16, in.at(at + 1));
    if (!high || !low)
        return std::nullopt;
    return quint8(((high - kSymbols) << 4) | (low - kSymbols));
}

// A fresh key from a generator seeded by the clock; never the key of the call before, so two scramblings
// in a row always differ.
Key drawKey()
{
    static thread_local Key previous;
    std::mt19937 generator(quint32(std::chrono::high_resolution_clock::now().time_since_epoch().count()));
    std::uniform_int_distribution<int> byte(0, 255);
    Key key;
    do {
        key = { quint8(byte(generator)), quint8(byte(generator)) };
    } while (key == previous);
    previous = key;
    return key;
}

QByteArray trimmed(const QByteArray& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // The cast matters where char is signed: a byte such as 0x83 would compare as negative and be
    // cut off like a blank.
    while (begin < end && quint8(text.at(begin)) <= ' ')
        ++begin;
    while (end > begin && quint8(text.at(end - 1)) <= ' ')
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

QByteArray ScrambleText(const QByteArray& plain)
{
    if (plain.isEmpty())
        return {};
    QByteArray padded = plain;
    if (padded.size() < kPaddedLength)
        padded.append(QByteArray(kPaddedLength - padded.size(), ' '));

    const Key key = drawKey();
    QByteArray out;
    out.reserve(2 * padded.size() + 4);
    appendByte(out, key.start);
    for (int i = 0; i < padded.size(); ++i)
        appendByte(out, quint8(padded.at(i)) ^ mask(key, i));
    appendByte(out, key.step);
    return out;
}

QByteArray UnscrambleText(const QByteArray& scrambled)
{
    // Six symbols hold the start byte, one text byte and the step byte. The even length keeps the
    // second symbol of each pair inside the text.
    if (scrambled.size() < 6 || scrambled.size() % 2 != 0)
        return {};
    const auto start = readByte(scrambled, 0);
    const auto step = readByte(scrambled, scrambled.size() - 2);
    if (!start || !step)
        return {};
    const Key key { *start, *step };
    QByteArray plain;
    for (qsizetype at = 2, i = 0; at < scrambled.size() - 2; at += 2, ++i) {
        const auto byte = readByte(scrambled, at);
        if (!byte)
            return {};
        plain.append(char(*byte ^ mask(key, int(i))));
    }
    return trimmed(plain);
}
