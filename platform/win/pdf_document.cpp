#include "platform/win/pdf_document.h"

#include "platform/files/atomic_file.h"

#include <QBuffer>
#include <QByteArray>
#include <QFont>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>

namespace win {

bool WritePdfDocument(const std::string& target, const std::wstring& title,
                      const std::wstring& html, std::string& failure) {
    QByteArray pdf;
    {
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setTitle(QString::fromStdWString(title));
        writer.setCreator(QStringLiteral("Lexora"));
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter));
        QTextDocument document;
        // A sans font with Cyrillic, embedded in the file, so that every viewer shows the names;
        // without ligatures, so that a name copied or searched in the viewer is the name typed
        // ("fi" stays two letters). Scripts that need shaping keep it.
        QFont font(QStringLiteral("DejaVu Sans"), 10);
        font.setStyleStrategy(QFont::PreferNoShaping);
        document.setDefaultFont(font);
        document.setHtml(QString::fromStdWString(html));
        document.print(&writer);
    }
    if (pdf.isEmpty()) {
        failure = "the document could not be laid out";
        return false;
    }
    return WriteWholeFile(target, pdf.constData(), static_cast<std::size_t>(pdf.size()), failure);
}

} // namespace win
