#include "app/common_text_draw.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <vector>

namespace {

TEST(FitTextHeightTest, TakesTheLargestFittingHeightDownToTwo) {
    const struct {
        int maxHeight;
        int largestFitting;  // every height up to it fits
        int fitted;
    } cases[] = {
        {200, 300, 200}, {200, 37, 37}, {200, 2, 2}, {200, 1, -1}, {1, 1, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(
            FitTextHeight(c.maxHeight, [&](int height) { return height <= c.largestFitting; }),
            c.fitted)
            << c.maxHeight << " " << c.largestFitting;
    }
}

TEST(FitTextHeightTest, TriesEachHeightFromTheTopUntilOneFits) {
    std::vector<int> tried;
    FitTextHeight(6, [&](int height) {
        tried.push_back(height);
        return height <= 3;
    });
    EXPECT_EQ(tried, (std::vector<int>{6, 5, 4, 3}));
}

// Where the text colour landed in an image.
struct Ink {
    QRect bounds;
    bool any = false;
};

Ink InkOf(const QImage& image, QRgb colour) {
    Ink ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) == colour) {
                ink.bounds = ink.any ? ink.bounds.united(QRect(x, y, 1, 1)) : QRect(x, y, 1, 1);
                ink.any = true;
            }
        }
    }
    return ink;
}

class CommonTextDrawTest : public testing::Test {
protected:
    QImage Draw(const QString& text, const QRect& area) {
        QImage image(320, 120, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        textDraw.Draw(painter, area, text, kInk);
        return image;
    }

    const QColor kInk{0, 0, 0xC0};
    const QRect kArea{20, 10, 200, 66};
    TCommonTextDraw textDraw{200};
};

TEST_F(CommonTextDrawTest, DrawsAsLargeAsFitsCentredInTheRectangle) {
    const Ink ink = InkOf(Draw("00:00", kArea), kInk.rgb());
    ASSERT_TRUE(ink.any);
    EXPECT_TRUE(kArea.contains(ink.bounds)) << ink.bounds.x() << "," << ink.bounds.y();
    EXPECT_GT(textDraw.FontHeight(), 20);
    EXPECT_LT(textDraw.FontHeight(), kArea.height());
    // The digits nearly fill one of the two directions.
    EXPECT_TRUE(ink.bounds.width() > kArea.width() * 2 / 3 ||
                ink.bounds.height() > kArea.height() / 2);
    const int leftGap = ink.bounds.left() - kArea.left();
    const int rightGap = kArea.right() - ink.bounds.right();
    EXPECT_LE(std::abs(leftGap - rightGap), 6);
    const int topGap = ink.bounds.top() - kArea.top();
    const int bottomGap = kArea.bottom() - ink.bounds.bottom();
    EXPECT_LE(std::abs(topGap - bottomGap), kArea.height() / 3);
}

TEST_F(CommonTextDrawTest, KeepsTheFittedFontUntilReset) {
    const QRect narrow(20, 10, 120, 100);  // the width decides
    Draw("00:00", narrow);
    const int fitted = textDraw.FontHeight();
    const Ink wider = InkOf(Draw("100:00", narrow), kInk.rgb());
    EXPECT_EQ(textDraw.FontHeight(), fitted);
    EXPECT_GT(wider.bounds.width(), narrow.width());  // drawn with the cached font anyway
    textDraw.Reset();
    EXPECT_EQ(textDraw.FontHeight(), -1);
    Draw("100:00", narrow);
    EXPECT_GT(textDraw.FontHeight(), 0);
    EXPECT_LT(textDraw.FontHeight(), fitted);  // the longer text fits a smaller font
}

TEST_F(CommonTextDrawTest, DrawsNothingForAnEmptyTextOrWhenNothingFits) {
    EXPECT_FALSE(InkOf(Draw("", kArea), kInk.rgb()).any);
    EXPECT_EQ(textDraw.FontHeight(), -1);
    EXPECT_FALSE(InkOf(Draw("00:00", QRect(20, 10, 3, 1)), kInk.rgb()).any);
    EXPECT_EQ(textDraw.FontHeight(), -1);
    // Nothing was cached, so a usable rectangle fits afresh.
    EXPECT_TRUE(InkOf(Draw("00:00", kArea), kInk.rgb()).any);
}

}  // namespace
