// The sections that the books' contents list: one for every tenth drill position from the
// first, up to the one where every card has been passed, each led by its first page.
#pragma once

// Listed sections of a store of `count` cards: count / 10 + 1.
constexpr int ListedSections(int count) {
    return count / 10 + 1;
}
// Page number (drill position + 1) of the first page of section `section` (from 1).
constexpr int FirstPageOfSection(int section) {
    return 10 * (section - 1) + 1;
}
