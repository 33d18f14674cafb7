/*
 * Looks texts up by number and compares them exactly, line break included; ids without a text,
 * such as 0 and 41450, give an empty string.
 */
#include <gtest/gtest.h>

#include "platform/strings/StringTable.h"

TEST(StringTable, FindsTextsByIdAndNothingForUnknownIds)
{
    EXPECT_EQ(platform::LoadString(41514), "サウンドカードが見つかりませんでした。");
    EXPECT_EQ(platform::LoadString(41446), "電話の音質");
    EXPECT_EQ(platform::LoadString(61442), "すべてのファイル (*.*)");
    EXPECT_EQ(platform::LoadString(41458), "WAVE ﾌｧｲﾙ は保存されていません。\n保存しますか？");
    EXPECT_EQ(platform::LoadString(0), "");
    EXPECT_EQ(platform::LoadString(41450), "");
    EXPECT_EQ(platform::LoadString(99999), "");
}
