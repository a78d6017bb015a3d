/*
 * Checks that a text is drawn as large as its rectangle allows. The bare height search is tried
 * with a predicate in place of a font; the other tests let a drawer paint into a 320 by 120 image,
 * look for pixels of the text colour and read the chosen height, where -1 means no font is held.
 * One drawer serves a whole test, so a fitted font carries over from one drawing to the next until
 * Reset.
 */
#include "app/common_text_draw.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

namespace {

// Height 2 is the smallest result: with a limit of 1 the predicate accepts height 1, yet -1 comes
// back.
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

// Where the text colour landed in an image.
struct Ink {
    // Holds a box only once any is true.
    QRect bounds;
    bool any = false;
};

Ink InkOf(const QImage& image, QRgb colour) {
    Ink ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // The match is exact, so edge pixels blended with the white ground do not count and
            // the box may be slightly tighter than the glyphs.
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
    // The image is larger than kArea, so ink outside that rectangle would still be seen.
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
    // QRect::right() is left plus width minus 1, here 219, so both gaps count blank columns.
    const int leftGap = ink.bounds.left() - kArea.left();
    const int rightGap = kArea.right() - ink.bounds.right();
    EXPECT_LE(std::abs(leftGap - rightGap), 6);
    const int topGap = ink.bounds.top() - kArea.top();
    const int bottomGap = kArea.bottom() - ink.bounds.bottom();
    // Looser than sideways, 22 pixels, because a font's line height includes descender room that
    // digits leave empty.
    EXPECT_LE(std::abs(topGap - bottomGap), kArea.height() / 3);
}

// The stopwatch's drawer, of the largest height 200: the height it takes is the largest at
// which the font's own measures of the text fit the rectangle, and never above 200.
TEST_F(CommonTextDrawTest, TakesTheLargestHeightTheFontsMeasuresFitUpTo200) {
    const QString text = QStringLiteral("00:00");
    QImage device(1, 1, QImage::Format_RGB32);
    const auto fits = [&](int height, const QRect& area) {
        QFont font(QStringLiteral("Tahoma"));
        font.setStyleHint(QFont::SansSerif);
        font.setPixelSize(height);
        const QFontMetrics metrics(font, &device);
        return metrics.horizontalAdvance(text) <= area.width() && metrics.height() <= area.height();
    };
    for (const QRect& area : {kArea, QRect(20, 10, 120, 100), QRect(0, 0, 60, 9)}) {
        Draw(text, area);
        const int fitted = textDraw.FontHeight();
        EXPECT_TRUE(fits(fitted, area)) << fitted;
        // One pixel more must fail, which proves the height is the largest and not merely a
        // fitting one.
        EXPECT_FALSE(fits(fitted + 1, area)) << fitted;
        // Without this the next rectangle would be drawn with the height fitted to the previous
        // one.
        textDraw.Reset();
    }
    Draw(text, QRect(0, 0, 4000, 4000));
    EXPECT_EQ(textDraw.FontHeight(), 200);
}

TEST_F(CommonTextDrawTest, KeepsTheFittedFontUntilReset) {
    const QRect narrow(20, 10, 120, 100);  // the width decides
    Draw("00:00", narrow);
    const int fitted = textDraw.FontHeight();
    const Ink wider = InkOf(Draw("100:00", narrow), kInk.rgb());
    EXPECT_EQ(textDraw.FontHeight(), fitted);
    // The 320 pixel image leaves room to see the text run past the 120 pixel rectangle.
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
    // A rectangle 1 pixel high cannot take even the smallest height, 2.
    EXPECT_FALSE(InkOf(Draw("00:00", QRect(20, 10, 3, 1)), kInk.rgb()).any);
    EXPECT_EQ(textDraw.FontHeight(), -1);
    // Nothing was cached, so a usable rectangle fits afresh.
    EXPECT_TRUE(InkOf(Draw("00:00", kArea), kInk.rgb()).any);
}

}  // namespace
