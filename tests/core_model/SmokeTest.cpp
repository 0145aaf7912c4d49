/*
 * Checks that a default settings object produces the fixed summary text.
 */
#include "core/model/DescribeCodecInfo.h"
#include "core/model/wxCodecInfo.h"

#include <gtest/gtest.h>

TEST(DescribeCodecInfo, DefaultsGiveTheDocumentedSummary) {
    wxCodecInfo info;
    DescribeCodecInfo(&info);
    EXPECT_EQ(info.summary, "H264 Q=70 S=5");
}
