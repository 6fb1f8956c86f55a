/*
 * Walks a message from its start, key by key, stepping over each field that is not wanted until
 * the wanted one turns up or the bytes stop making sense. Nothing is copied: a found byte field
 * points into the message, which must outlive it.
 */
#include "builder/exchange/anki/protobuf_field.h"

#include <cstddef>

namespace {

// The varint at `at`, moving `at` past it; false when it runs past the message or past
// the ten bytes that a 64-bit value takes.
bool ReadVarint(std::string_view message, std::size_t& at, std::uint64_t& value) {
    value = 0;
    for (int shift = 0; at < message.size() && shift < 64; shift += 7) {
        const auto byte = static_cast<unsigned char>(message[at++]);
        value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0)
            return true;
    }
    return false;
}

}  // namespace

ProtobufValue ProtobufField(std::string_view message, std::uint32_t number) {
    ProtobufValue field;
    std::size_t at = 0;
    while (at < message.size()) {
        std::uint64_t key = 0;
        if (!ReadVarint(message, at, key))
            return field;
        // The low three bits are the wire type and the rest the field number: key 0x12 (18) is
        // field 2 of wire type 2.
        const std::uint64_t wireType = key & 7;
        const bool wanted = (key >> 3) == number;
        std::uint64_t value = 0;
        if (wireType == 0) {
            if (!ReadVarint(message, at, value))
                return field;
            if (wanted) {
                field.found = true;
                field.varint = value;
                return field;
            }
        } else if (wireType == 2) {
            // Compared with the bytes that remain, as `at + value` could overflow for a huge
            // length.
            if (!ReadVarint(message, at, value) || value > message.size() - at)
                return field;
            if (wanted) {
                field.found = true;
                field.bytes = message.substr(at, value);
                return field;
            }
            at += value;
        } else if (wireType == 1 || wireType == 5) {
            const std::size_t width = wireType == 1 ? 8 : 4;
            if (width > message.size() - at)
                return field;
            // Fixed-width fields are stepped over even under the wanted number, so they are never
            // reported as found.
            at += width;
        } else {
            // Without a known length the next key cannot be located, so the walk ends.
            return field;
        }
    }
    return field;
}
