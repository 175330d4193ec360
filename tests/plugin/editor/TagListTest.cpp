/*
 * Tests TagList, which edits a fixed-length list of strings that it is given by reference, with
 * empty strings as free places. Each case copies a list, wraps it, applies one add or removeAll
 * and checks three things: the returned number, that the list is still 1000 long, and its contents
 * afterwards. The cases expect add to fill the first free place and removeAll to close gaps,
 * padding the end with empties.
 */
#include <editor/TagList.h>

#include <gtest/gtest.h>

#include <vector>

namespace tessaroon
{
namespace
{

constexpr int listSize = 1000;

// Copies the given tags to the front of a 1000-entry list and leaves every other entry empty; at
// most listSize tags may be given.
std::vector<juce::String> listOf (std::initializer_list<const char*> used)
{
    std::vector<juce::String> list (listSize);
    std::copy (used.begin(), used.end(), list.begin());
    return list;
}

// Every entry is used, t0 to t999, so there is no free place.
std::vector<juce::String> fullList()
{
    std::vector<juce::String> list;
    for (int i = 0; i < listSize; ++i)
        list.push_back ("t" + juce::String (i));
    return list;
}

const std::vector<juce::String> defaultTags = listOf ({ "beats", "bass", "keys", "guitar", "brass", "instru", "fx" });

struct Edit
{
    const char* what;
    std::vector<juce::String> before;
    bool add; // else removeAll
    juce::String tag;
    int result; // add: 1 added, 0 refused; removeAll: the count
    std::vector<juce::String> after;
};

// Returns a copy with the entry at index replaced; for example, index 7 is the first empty place
// after the seven default tags.
std::vector<juce::String> withLast (std::vector<juce::String> list, int index, const juce::String& text)
{
    list[(size_t) index] = text;
    return list;
}

// The expected full list after removing t5: t6 onwards move up one place and an empty entry pads
// the end, keeping 1000 entries.
std::vector<juce::String> fullWithoutT5()
{
    auto list = fullList();
    list.erase (list.begin() + 5);
    list.push_back ({});
    return list;
}

TEST (TagList, editsKeepTheListsLengthAndItsOrder)
{
    const Edit edits[] = {
        { "a new tag goes to the first empty place", defaultTags, true, "drums", 1, withLast (defaultTags, 7, "drums") },
        { "a listed tag is refused", defaultTags, true, "bass", 0, defaultTags },
        { "a full list is refused", fullList(), true, "drums", 0, fullList() },
        { "the last free place is taken", withLast (fullList(), listSize - 1, {}), true, "drums", 1,
          withLast (fullList(), listSize - 1, "drums") },
        { "an empty tag changes nothing but counts", defaultTags, true, "", 1, defaultTags },
        { "a gap takes the tag and the rest moves up", listOf ({ "a", "", "b" }), true, "c", 1, listOf ({ "a", "c", "", "b" }) },
        { "every copy goes, the rest keeps its order", listOf ({ "beats", "bass", "keys", "bass", "fx" }), false, "bass", 2,
          listOf ({ "beats", "keys", "fx" }) },
        { "a full list gets an empty entry at its end", fullList(), false, "t5", 1, fullWithoutT5() },
        { "an unknown tag removes nothing", defaultTags, false, "drums", 0, defaultTags },
    };

    for (const auto& e : edits)
    {
        SCOPED_TRACE (e.what);
        auto list = e.before;
        TagList tags (list);

        // add's result is cast to int, so true compares as 1 and false as 0 against Edit::result.
        const int result = e.add ? (int) tags.add (e.tag) : tags.removeAll (e.tag);

        EXPECT_EQ (result, e.result);
        // ASSERT ends the whole test at the first case that changes the length, so later cases
        // don't run.
        ASSERT_EQ (list.size(), (size_t) listSize);
        EXPECT_EQ (list, e.after);
    }
}

// The defaults leave entries 7 to 999 empty, while fullList uses the last one.
TEST (TagList, isFullOnlyWhenTheLastEntryIsUsed)
{
    auto full = fullList();
    EXPECT_TRUE (TagList (full).isFull());

    auto defaults = defaultTags;
    EXPECT_FALSE (TagList (defaults).isFull());
}

} // namespace
} // namespace tessaroon
