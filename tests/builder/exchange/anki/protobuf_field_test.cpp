// Fields of protobuf messages as Anki writes them, and messages that break off or lie
// about their lengths (a package's "meta" and configurations come from strangers).
#include "builder/exchange/anki/protobuf_field.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A field that is not found gives a varint of 0 and empty bytes, so all members are compared in
// broken messages too.
TEST(ProtobufFieldTest, FindsTheFieldOrSaysItIsNotThere) {
    using namespace std::string_literals;
    // Three broken rows end in \x08\x01, a readable field 1: a reader that went on past the damage
    // would find it.
    const struct {
        const char* name;
        std::string message;
        // A tag byte is number << 3 | wire type: \x08 is field 1 as a varint, \x0A field 1 as
        // bytes.
        std::uint32_t number;
        bool found;
        // Seven bits a byte, lowest first: \xAC\x02 is 44 + (2 << 7) = 300.
        std::uint64_t varint;
        // Literals are split before "abc", as a hex escape would take its letters as digits.
        std::string bytes;
    } rows[] = {
        {"a package's meta: version 3", "\x08\x03"s, 1, true, 3, ""},
        {"a varint of several bytes", "\x08\xAC\x02"s, 1, true, 300, ""},
        {"bytes after other fields of each wire type",
         "\x10\x01\x19"s + std::string(8, 'x') + "\x25" + std::string(4, 'y') + "\x0A\x03" + "abc",
         1, true, 0, "abc"},
        {"the first of two", "\x08\x01\x08\x02"s, 1, true, 1, ""},
        {"not there", "\x10\x01"s, 1, false, 0, ""},
        {"an empty message", ""s, 1, false, 0, ""},
        {"a varint that never ends", "\x08\xFF\xFF"s, 1, false, 0, ""},
        {"a varint past ten bytes", "\x08"s + std::string(11, '\xFF') + "\x01", 1, false, 0, ""},
        {"a length past the end",
         "\x0A\x05"
         "abc"s,
         1, false, 0, ""},
        {"a length that wraps around", "\x12\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x01\x08\x01"s, 1,
         false, 0, ""},
        {"a fixed field cut short", "\x19\x01\x02\x08\x01"s, 1, false, 0, ""},
        {"a wire type that is not read", "\x0B\x08\x01"s, 1, false, 0, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const ProtobufValue value = ProtobufField(row.message, row.number);
        EXPECT_EQ(value.found, row.found);
        EXPECT_EQ(value.varint, row.varint);
        EXPECT_EQ(value.bytes, row.bytes);
    }
}

}  // namespace
