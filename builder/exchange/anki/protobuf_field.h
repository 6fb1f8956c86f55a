// One field of a protobuf message, as Anki stores its configurations and its package's
// "meta": read without a schema, by field number.
#pragma once

#include <cstdint>
#include <string_view>

struct ProtobufValue {
    bool found = false;
    std::uint64_t varint = 0;  // a field of wire type 0
    std::string_view bytes;    // a field of wire type 2 (a view into the message)
};

// The first field `number` of `message`. Not found when the message has none, or when it
// breaks off (a varint or a length that runs past its end, a wire type that is not read)
// before one.
ProtobufValue ProtobufField(std::string_view message, std::uint32_t number);
