/*
 * Turns an HTML record into a PDF: the text is laid out once as a tall document, then painted
 * slice by slice, with a page label in the strip kept free below each slice. Output goes through a
 * save file, which replaces the target only on commit.
 */
#include "record/record_pdf.h"

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>

#include "resources/string_table.h"

namespace {

constexpr int kMarginMm = 12;
constexpr int kFontPoints = 9;
constexpr int kFooterLines = 2;  // the page label and a line of space above it

QString Utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

bool WriteRecordPdf(std::string_view html, const std::string& path) {
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    bool drawn = false;
    {
        // The inner block destroys the painter, the document and the writer before the commit, so
        // none of them can still write to the file.
        QPdfWriter writer(&file);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageOrientation(QPageLayout::Landscape);
        writer.setPageMargins(QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm),
                              QPageLayout::Millimeter);
        writer.setCreator(QStringLiteral("tarvik"));
        // The text is measured on the writer itself and laid out on its printable area less a
        // footer, so that the table's columns are as wide as what is drawn in them.
        const QFont font(QStringLiteral("DejaVu Sans"), kFontPoints);
        QTextDocument document;
        document.documentLayout()->setPaintDevice(&writer);
        document.setDefaultFont(font);
        document.setHtml(Utf8(html));
        const QRect area = writer.pageLayout().paintRectPixels(writer.resolution());
        const int footer = QFontMetrics(font, &writer).lineSpacing() * kFooterLines;
        const QSizeF body(area.width(), area.height() - footer);
        document.setPageSize(body);
        const int pages = document.pageCount();
        QPainter painter;
        drawn = painter.begin(&writer);
        for (int page = 0; drawn && page < pages; ++page) {
            // The writer starts with its first page open, so a new one is begun only from the
            // second on.
            if (page > 0) {
                writer.newPage();
            }
            painter.save();
            // With a body 4000 high, page index 2 moves the drawing up by 8000 and draws the slice
            // from 8000 to 12000, which lands at the top of the sheet.
            painter.translate(0, -page * body.height());
            document.drawContents(&painter, QRectF(QPointF(0, page * body.height()), body));
            // Undoing the shift puts the label in page coordinates, just under the body.
            painter.restore();
            painter.setFont(font);
            const std::string label =
                FillText(StringId::kRecordPage,
                         {static_cast<uint32_t>(page + 1), static_cast<uint32_t>(pages)});
            painter.drawText(QRectF(0, body.height(), body.width(), footer),
                             Qt::AlignRight | Qt::AlignBottom, Utf8(label));
        }
        drawn = drawn && painter.end();
    }
    // If drawing failed, commit is skipped and the save file drops its temporary data.
    return drawn && file.commit();
}
