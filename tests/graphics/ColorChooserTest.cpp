// The system colour chooser answers through the modal-dialog hook, as tests answer it.
#include <gtest/gtest.h>

#include "ModalBoxRecorder.h"
#include "UError.h"
#include "UGraphics.h"

#include <cstring>

class ColorChooser : public testing::Test {
protected:
    void SetUp() override { ModalBoxRecorder::Reset(); }
    void TearDown() override { ModalBoxRecorder::Reset(); }
};

TEST_F(ColorChooser, CancelKeepsTheColourAndOKTakesTheChosenOne)
{
    SColor color = color_Red;
    EXPECT_FALSE(UGraphics::UserSelectColor(color));
    SRecordedDialog& dialog = ModalBoxRecorder::LastDialog();
    EXPECT_EQ(dialog.count, 1);
    EXPECT_EQ(dialog.kind, Uint32(modalDialog_Color));
    ASSERT_EQ(dialog.given.size(), sizeof(SColor));
    EXPECT_EQ(std::memcmp(dialog.given.data(), &color_Red, sizeof(SColor)), 0) << "starts at the colour";
    EXPECT_EQ(color, color_Red);

    // an OK that also writes nothing keeps the colour; an OK with a choice takes it
    dialog.answer = modalAnswer_OK;
    EXPECT_TRUE(UGraphics::UserSelectColor(color));
    EXPECT_EQ(color, color_Red);
    const SColor blue = color_Blue;
    dialog.reply.assign(reinterpret_cast<const Uint8*>(&blue), reinterpret_cast<const Uint8*>(&blue) + sizeof(blue));
    EXPECT_TRUE(UGraphics::UserSelectColor(color));
    EXPECT_EQ(color, color_Blue);
    EXPECT_EQ(dialog.count, 3);
}
