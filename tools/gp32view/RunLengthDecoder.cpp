/*
 * Checks and expands run-length packets in two passes over the same layout: a head byte, then one
 * byte to repeat or as many literal bytes as the head says. The check must come first, because the
 * decoder tests no bounds and takes its output size from decodedSize.
 */
#include "gp32view/RunLengthDecoder.h"

#include <cstring>

#include "gp32/RunLengthPackets.h"

RunLengthCheck checkRunLength(const std::uint8_t* packets, std::size_t size, std::uint64_t largestDecoded)
{
    RunLengthCheck check;
    std::size_t at = 0;
    while (at < size) {
        const unsigned head = packets[at];
        check.offset = at;
        if (head == 0) {
            check.problem = RunLengthCheck::Problem::zeroPacket;
            return check;
        }
        const bool isRun = head >= runlength::runMark;
        const std::size_t bodyBytes = isRun ? 1 : head;
        // Subtracting from size cannot wrap, as at < size holds here; a head that is the last byte
        // leaves 0 for its body.
        if (size - at - 1 < bodyBytes) {
            check.problem = RunLengthCheck::Problem::truncatedPacket;
            return check;
        }
        check.decodedSize += isRun ? head - runlength::runMark + runlength::shortestRun : head;
        if (check.decodedSize > largestDecoded) {
            check.problem = RunLengthCheck::Problem::tooLong;
            return check;
        }
        at += 1 + bodyBytes;
    }
    // Drops the last good packet's position, since offset is set for every packet.
    check.offset = 0;
    return check;
}

void decodeRunLength(const std::uint8_t* packets, std::size_t size, std::uint8_t* into)
{
    std::size_t at = 0;
    while (at < size) {
        const unsigned head = packets[at];
        if (head >= runlength::runMark) {
            const std::size_t length = head - runlength::runMark + runlength::shortestRun;
            std::memset(into, packets[at + 1], length);
            into += length;
            at += 2;
        } else {
            std::memcpy(into, packets + at + 1, head);
            into += head;
            at += 1 + head;
        }
    }
}
