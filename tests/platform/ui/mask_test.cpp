// Edit masks of the windows on Qt line edits: the Qt mask made, the blank
// text of an empty field and what the field's text reads after typing.

#include <gtest/gtest.h>

#include "platform/ui/mask.h"

namespace {

// Checks the edit-mask conversion and the masked line edit against one shared table, where each
// MaskCase row gives a mask, the Qt input mask it must become and the text an empty field reads
// as. The rows show 9 becoming 0, 0 becoming 9 and L becoming A, with a leading ! dropped. When
// the middle field is 1, the blank text keeps the literals and puts a space in each slot; when it
// is 0, the blank text is empty. The later tests set or type text and then read it back.
struct MaskCase {
    const char *mask;
    const char *qtMask;
    const char *blankText;
};

const MaskCase kMasks[] = {
    {"!9999/99/00;1;_", "0000/00/99;_", "    /  /  "},
    {"!9999/99/99;1;_", "0000/00/00;_", "    /  /  "},
    {"!9999/99;1;_", "0000/00;_", "    /  "},
    {"!99/00;1;_", "00/99;_", "  /  "},
    {"!90:00;1;_", "09:99;_", "  :  "},
    {"9999-999;0;_", "0000-000;_", ""},
    {"99;0;_", "00;_", ""},
    {"LLL\\X00;1;*", "AAA\\X99;*", "   X  "},
};

} // namespace

TEST(EditMask, ConvertsToQtMasks)
{
    for (const MaskCase &c : kMasks) {
        SCOPED_TRACE(c.mask);
        const qui::EditMask m = qui::parseEditMask(QString::fromUtf8(c.mask));
        EXPECT_TRUE(m.valid);
        EXPECT_EQ(m.qtMask, QString::fromUtf8(c.qtMask));
        EXPECT_EQ(m.blankText, QString::fromUtf8(c.blankText));
    }
    // An empty mask string does not parse as a valid mask.
    EXPECT_FALSE(qui::parseEditMask(QString()).valid);
}

TEST(MaskEdit, EmptyFieldReadsAsItsBlankText)
{
    for (const MaskCase &c : kMasks) {
        SCOPED_TRACE(c.mask);
        qui::MaskEdit edit(QString::fromUtf8(c.mask));
        EXPECT_EQ(edit.maskedText(), QString::fromUtf8(c.blankText));
        // A field that has just been built holds no input, so it counts as blank even when its
        // text shows literals.
        EXPECT_TRUE(edit.isBlank());
    }
}

TEST(MaskEdit, TextsWithAndWithoutLiterals)
{
    struct Case {
        const char *mask;
        const char *set;
        const char *reads;
    } cases[] = {
        {"!9999/99/00;1;_", "2026/12/01", "2026/12/01"}, {"!9999/99/00;1;_", "20261201", "2026/12/01"},
        {"!9999/99;1;_", "2026/03", "2026/03"},          {"9999-999;0;_", "1234-567", "1234567"},
        {"9999-999;0;_", "1234567", "1234567"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.mask) + " " + c.set);
        qui::MaskEdit edit(QString::fromUtf8(c.mask));
        // With a middle field of 1, eight bare digits spread over the slots around the slashes.
        // With 0, the text reads back without literals whether or not they were typed, so both
        // 1234-567 and 1234567 read as 1234567.
        edit.setMaskedText(QString::fromUtf8(c.set));
        EXPECT_EQ(edit.maskedText(), QString::fromUtf8(c.reads));
        EXPECT_FALSE(edit.isBlank());
    }
}

TEST(MaskEdit, TypedDigitsFillTheSlots)
{
    qui::MaskEdit edit(QStringLiteral("!9999/99/00;1;_"));
    edit.setFocus();
    edit.home(false);
    // The five digits fill the four year slots and the first month slot, which leaves one month
    // slot and both day slots as spaces.
    edit.insert(QStringLiteral("20260"));
    EXPECT_EQ(edit.maskedText(), QStringLiteral("2026/0 /  "));
}
